-- The document lists read a type's live documents newest first, a page at a time, and count them. This
-- index hands out those rows in list order (no sort of every document of the type) and covers the count.
CREATE INDEX IF NOT EXISTS idx_invoices_list ON invoices (document_type, created_at, id) WHERE deleted_at IS NULL;
