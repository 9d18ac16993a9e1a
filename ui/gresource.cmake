# Writes the GResource manifest for the built interface (whatever files the bundler produced) and the
# host's own page script. Run with -DDIST=… -DHOST_DIR=… -DOUTPUT=….
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n")
string(APPEND xml "  <gresource prefix=\"/com/zellivant/desktop/ui\">\n")
foreach(file IN LISTS files)
  string(APPEND xml "    <file compressed=\"true\" alias=\"${file}\">${DIST}/${file}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n")
string(APPEND xml "  <gresource prefix=\"/com/zellivant/desktop/host\">\n")
string(APPEND xml "    <file compressed=\"true\" alias=\"link_interceptor.js\">${HOST_DIR}/link_interceptor.js</file>\n")
string(APPEND xml "  </gresource>\n</gresources>\n")
file(WRITE ${OUTPUT} ${xml})
