-- What a synchronisation run could not store, or what the service refused, with the reason, until the user
-- resolves it: a row that cannot be stored never blocks the workspace's other rows. One entry per row and
-- direction; a later run replaces or clears it.
CREATE TABLE sync_conflicts (
  id INTEGER PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces (id) ON DELETE CASCADE,
  -- The kind as the request names it (clients, products, livreurs, invoices, lineItems, payments, commerciaux).
  kind TEXT NOT NULL,
  -- Empty when a received row had no usable id.
  row_id TEXT NOT NULL,
  direction TEXT NOT NULL CHECK (direction IN ('received', 'sent')),
  -- A code; the words are the interface's.
  reason TEXT NOT NULL,
  -- What the user needs beyond the code, as JSON (columns, numbers, the database's or the service's text).
  detail TEXT,
  -- How the user knows the row: a document's number, a client's or product's name.
  label TEXT,
  -- The service's version of the row as JSON, when there is one to take.
  theirs TEXT,
  created_at TEXT NOT NULL,
  UNIQUE (workspace_id, kind, row_id, direction)
);
