-- This desktop's own name towards the cloud service, drawn once. With it the service tells apart what each
-- desktop wrote: a desktop is never in conflict with its own earlier edit (a reply lost on the way), and the
-- desktop whose value lost a same-column merge is the one told.
CREATE TABLE sync_device (id TEXT NOT NULL PRIMARY KEY);
INSERT INTO sync_device (id) VALUES (lower(hex(randomblob(16))));
