-- The sales journal and the statements read one period of one workspace's documents: this hands them out by
-- issue date instead of reading the workspace's whole history.
CREATE INDEX idx_invoices_issue ON invoices (workspace_id, issue_date) WHERE deleted_at IS NULL;

-- The clients list pages by name, then id, over the clients not deleted: this hands out a page in order
-- instead of sorting every client of the file on each opening.
CREATE INDEX idx_clients_list ON clients (name, id) WHERE deleted_at IS NULL;
