-- The lists and the palette search for text anywhere inside a product's code or designation, a client's
-- name, or a document's number or driver, ignoring case and accents. Without an index every keystroke
-- folds and reads every row. This one holds, for each such row, every run of three characters of its folded
-- text (search_trigrams()): a search of three characters or more reads only the rows that hold all of its
-- own, and the search itself then checks those rows as before. Shorter searches still read every row.
--
-- Triggers keep it for every writer (the forms, synchronisation, restored copies): a row's current runs are
-- always there. Their inserts test for an existing row instead of saying OR IGNORE, which the conflict
-- clause of the statement that fired them (synchronisation's upserts) would override. `key` is a number of
-- the index's own, since a table's rowid may change when the file is rebuilt.
CREATE TABLE search_keys (
  key INTEGER PRIMARY KEY,
  source TEXT NOT NULL,
  row_id TEXT NOT NULL,
  UNIQUE (source, row_id)
);
CREATE TABLE search_grams (
  source TEXT NOT NULL,
  gram TEXT NOT NULL,
  key INTEGER NOT NULL,
  PRIMARY KEY (source, gram, key)
) WITHOUT ROWID;

CREATE TRIGGER products_search_insert AFTER INSERT ON products BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'products', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'products' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'products', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.sku, new.designation)) j
     WHERE k.source = 'products' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER products_search_update AFTER UPDATE OF id, sku, designation ON products BEGIN
  DELETE FROM search_grams
   WHERE source = 'products' AND key = (SELECT key FROM search_keys WHERE source = 'products' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.sku, old.designation)));
  DELETE FROM search_keys WHERE source = 'products' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'products', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'products' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'products', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.sku, new.designation)) j
     WHERE k.source = 'products' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER products_search_delete AFTER DELETE ON products BEGIN
  DELETE FROM search_grams
   WHERE source = 'products' AND key = (SELECT key FROM search_keys WHERE source = 'products' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.sku, old.designation)));
  DELETE FROM search_keys WHERE source = 'products' AND row_id = old.id;
END;
INSERT INTO search_keys (source, row_id) SELECT 'products', id FROM products;
INSERT INTO search_grams (source, gram, key)
  SELECT 'products', j.value, k.key
    FROM products t JOIN search_keys k ON k.source = 'products' AND k.row_id = t.id,
         json_each(search_trigrams(t.sku, t.designation)) j;

CREATE TRIGGER clients_search_insert AFTER INSERT ON clients BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'clients', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'clients' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'clients', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.name)) j
     WHERE k.source = 'clients' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER clients_search_update AFTER UPDATE OF id, name ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'clients' AND key = (SELECT key FROM search_keys WHERE source = 'clients' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.name)));
  DELETE FROM search_keys WHERE source = 'clients' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'clients', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'clients' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'clients', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.name)) j
     WHERE k.source = 'clients' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER clients_search_delete AFTER DELETE ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'clients' AND key = (SELECT key FROM search_keys WHERE source = 'clients' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.name)));
  DELETE FROM search_keys WHERE source = 'clients' AND row_id = old.id;
END;
INSERT INTO search_keys (source, row_id) SELECT 'clients', id FROM clients;
INSERT INTO search_grams (source, gram, key)
  SELECT 'clients', j.value, k.key
    FROM clients t JOIN search_keys k ON k.source = 'clients' AND k.row_id = t.id,
         json_each(search_trigrams(t.name)) j;

CREATE TRIGGER invoices_search_insert AFTER INSERT ON invoices BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'invoices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'invoices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'invoices', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.invoice_number, new.livreur_name)) j
     WHERE k.source = 'invoices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER invoices_search_update AFTER UPDATE OF id, invoice_number, livreur_name ON invoices BEGIN
  DELETE FROM search_grams
   WHERE source = 'invoices' AND key = (SELECT key FROM search_keys WHERE source = 'invoices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.invoice_number, old.livreur_name)));
  DELETE FROM search_keys WHERE source = 'invoices' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'invoices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'invoices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'invoices', j.value, k.key
      FROM search_keys k, json_each(search_trigrams(new.invoice_number, new.livreur_name)) j
     WHERE k.source = 'invoices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER invoices_search_delete AFTER DELETE ON invoices BEGIN
  DELETE FROM search_grams
   WHERE source = 'invoices' AND key = (SELECT key FROM search_keys WHERE source = 'invoices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_trigrams(old.invoice_number, old.livreur_name)));
  DELETE FROM search_keys WHERE source = 'invoices' AND row_id = old.id;
END;
INSERT INTO search_keys (source, row_id) SELECT 'invoices', id FROM invoices;
INSERT INTO search_grams (source, gram, key)
  SELECT 'invoices', j.value, k.key
    FROM invoices t JOIN search_keys k ON k.source = 'invoices' AND k.row_id = t.id,
         json_each(search_trigrams(t.invoice_number, t.livreur_name)) j;
