-- The clients list finds a client by its tax number (ICE) as well as by its name. The search index now holds
-- the runs of three characters of each client's ICE too, apart from the name's (source 'client_ices'): the
-- documents and the palette look for clients by name alone, and a run of an ICE must not point them at
-- that client's documents. The runs are folded like the name's: the list matches an ICE on the characters
-- typed, and a run held unfolded is held folded as well, so the index still only narrows. The triggers are
-- those of the other sources; the clients already in the file are indexed here.
CREATE TRIGGER client_ices_search_insert AFTER INSERT ON clients BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'client_ices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'client_ices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'client_ices', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.ice)) j
     WHERE k.source = 'client_ices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER client_ices_search_update AFTER UPDATE OF id, ice ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'client_ices'
     AND key = (SELECT key FROM search_keys WHERE source = 'client_ices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.ice)));
  DELETE FROM search_keys WHERE source = 'client_ices' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'client_ices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'client_ices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'client_ices', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.ice)) j
     WHERE k.source = 'client_ices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER client_ices_search_delete AFTER DELETE ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'client_ices'
     AND key = (SELECT key FROM search_keys WHERE source = 'client_ices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.ice)));
  DELETE FROM search_keys WHERE source = 'client_ices' AND row_id = old.id;
END;
INSERT INTO search_keys (source, row_id) SELECT 'client_ices', id FROM clients;
INSERT INTO search_grams (source, gram, key)
  SELECT 'client_ices', j.value, k.key
    FROM clients t JOIN search_keys k ON k.source = 'client_ices' AND k.row_id = t.id,
         json_each(search_trigrams(t.ice)) j;
