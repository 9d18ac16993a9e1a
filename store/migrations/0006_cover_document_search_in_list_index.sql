-- The document lists search by number and by client. With both in the list index, counting a search reads
-- the index alone instead of every matching document's row.
DROP INDEX IF EXISTS idx_invoices_list;
CREATE INDEX idx_invoices_list
  ON invoices (document_type, created_at, id, invoice_number, client_id) WHERE deleted_at IS NULL;
