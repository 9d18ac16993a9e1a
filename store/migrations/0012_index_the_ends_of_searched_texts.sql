-- The search index now also holds, for each text, the runs that start on its last two characters, shorter
-- than three (search_runs(): "Café" holds "caf", "afe", "fe" and "e"). Every piece of one or two characters
-- of a text then starts one of its runs, so a search of one or two characters narrows through the index as
-- well, by the runs that start with it, instead of folding and reading every row ("w" in a catalogue that
-- has none). A search of three or more still narrows by its own runs of three.
--
-- The triggers are those of the index's first form, built from search_runs() instead of search_trigrams();
-- the rows already indexed gain their shorter runs here (their runs of three are there already).

DROP TRIGGER products_search_insert;
DROP TRIGGER products_search_update;
DROP TRIGGER products_search_delete;
CREATE TRIGGER products_search_insert AFTER INSERT ON products BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'products', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'products' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'products', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.sku, new.designation)) j
     WHERE k.source = 'products' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER products_search_update AFTER UPDATE OF id, sku, designation ON products BEGIN
  DELETE FROM search_grams
   WHERE source = 'products'
     AND key = (SELECT key FROM search_keys WHERE source = 'products' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.sku, old.designation)));
  DELETE FROM search_keys WHERE source = 'products' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'products', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'products' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'products', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.sku, new.designation)) j
     WHERE k.source = 'products' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER products_search_delete AFTER DELETE ON products BEGIN
  DELETE FROM search_grams
   WHERE source = 'products'
     AND key = (SELECT key FROM search_keys WHERE source = 'products' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.sku, old.designation)));
  DELETE FROM search_keys WHERE source = 'products' AND row_id = old.id;
END;
INSERT OR IGNORE INTO search_grams (source, gram, key)
  SELECT 'products', j.value, k.key
    FROM products t JOIN search_keys k ON k.source = 'products' AND k.row_id = t.id,
         json_each(search_runs(t.sku, t.designation)) j
   WHERE length(j.value) < 3;

DROP TRIGGER clients_search_insert;
DROP TRIGGER clients_search_update;
DROP TRIGGER clients_search_delete;
CREATE TRIGGER clients_search_insert AFTER INSERT ON clients BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'clients', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'clients' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'clients', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.name)) j
     WHERE k.source = 'clients' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER clients_search_update AFTER UPDATE OF id, name ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'clients'
     AND key = (SELECT key FROM search_keys WHERE source = 'clients' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.name)));
  DELETE FROM search_keys WHERE source = 'clients' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'clients', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'clients' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'clients', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.name)) j
     WHERE k.source = 'clients' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER clients_search_delete AFTER DELETE ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'clients'
     AND key = (SELECT key FROM search_keys WHERE source = 'clients' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.name)));
  DELETE FROM search_keys WHERE source = 'clients' AND row_id = old.id;
END;
INSERT OR IGNORE INTO search_grams (source, gram, key)
  SELECT 'clients', j.value, k.key
    FROM clients t JOIN search_keys k ON k.source = 'clients' AND k.row_id = t.id,
         json_each(search_runs(t.name)) j
   WHERE length(j.value) < 3;

DROP TRIGGER client_ices_search_insert;
DROP TRIGGER client_ices_search_update;
DROP TRIGGER client_ices_search_delete;
CREATE TRIGGER client_ices_search_insert AFTER INSERT ON clients BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'client_ices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'client_ices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'client_ices', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.ice)) j
     WHERE k.source = 'client_ices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER client_ices_search_update AFTER UPDATE OF id, ice ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'client_ices'
     AND key = (SELECT key FROM search_keys WHERE source = 'client_ices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.ice)));
  DELETE FROM search_keys WHERE source = 'client_ices' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'client_ices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'client_ices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'client_ices', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.ice)) j
     WHERE k.source = 'client_ices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER client_ices_search_delete AFTER DELETE ON clients BEGIN
  DELETE FROM search_grams
   WHERE source = 'client_ices'
     AND key = (SELECT key FROM search_keys WHERE source = 'client_ices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.ice)));
  DELETE FROM search_keys WHERE source = 'client_ices' AND row_id = old.id;
END;
INSERT OR IGNORE INTO search_grams (source, gram, key)
  SELECT 'client_ices', j.value, k.key
    FROM clients t JOIN search_keys k ON k.source = 'client_ices' AND k.row_id = t.id,
         json_each(search_runs(t.ice)) j
   WHERE length(j.value) < 3;

DROP TRIGGER invoices_search_insert;
DROP TRIGGER invoices_search_update;
DROP TRIGGER invoices_search_delete;
CREATE TRIGGER invoices_search_insert AFTER INSERT ON invoices BEGIN
  INSERT INTO search_keys (source, row_id)
    SELECT 'invoices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'invoices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'invoices', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.invoice_number, new.livreur_name)) j
     WHERE k.source = 'invoices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER invoices_search_update AFTER UPDATE OF id, invoice_number, livreur_name ON invoices BEGIN
  DELETE FROM search_grams
   WHERE source = 'invoices'
     AND key = (SELECT key FROM search_keys WHERE source = 'invoices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.invoice_number, old.livreur_name)));
  DELETE FROM search_keys WHERE source = 'invoices' AND row_id = old.id AND old.id IS NOT new.id;
  INSERT INTO search_keys (source, row_id)
    SELECT 'invoices', new.id
     WHERE NOT EXISTS (SELECT 1 FROM search_keys WHERE source = 'invoices' AND row_id = new.id);
  INSERT INTO search_grams (source, gram, key)
    SELECT 'invoices', j.value, k.key
      FROM search_keys k, json_each(search_runs(new.invoice_number, new.livreur_name)) j
     WHERE k.source = 'invoices' AND k.row_id = new.id
       AND NOT EXISTS (SELECT 1 FROM search_grams g
                        WHERE g.source = k.source AND g.gram = j.value AND g.key = k.key);
END;
CREATE TRIGGER invoices_search_delete AFTER DELETE ON invoices BEGIN
  DELETE FROM search_grams
   WHERE source = 'invoices'
     AND key = (SELECT key FROM search_keys WHERE source = 'invoices' AND row_id = old.id)
     AND gram IN (SELECT value FROM json_each(search_runs(old.invoice_number, old.livreur_name)));
  DELETE FROM search_keys WHERE source = 'invoices' AND row_id = old.id;
END;
INSERT OR IGNORE INTO search_grams (source, gram, key)
  SELECT 'invoices', j.value, k.key
    FROM invoices t JOIN search_keys k ON k.source = 'invoices' AND k.row_id = t.id,
         json_each(search_runs(t.invoice_number, t.livreur_name)) j
   WHERE length(j.value) < 3;

-- The clients list searches a tax number by walking the list in its order when the number's runs are all
-- common: with the tax number in the list's index, that walk reads the index alone.
DROP INDEX idx_clients_list;
CREATE INDEX idx_clients_list ON clients (name, id, ice) WHERE deleted_at IS NULL;
