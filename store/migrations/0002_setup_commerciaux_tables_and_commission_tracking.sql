CREATE TABLE IF NOT EXISTS commerciaux (
    id TEXT PRIMARY KEY,
    workspace_id TEXT NOT NULL,
    name TEXT NOT NULL,
    email TEXT,
    phone TEXT,
    commission_rate REAL DEFAULT 0.0 NOT NULL,
    is_active INTEGER DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    FOREIGN KEY (workspace_id) REFERENCES workspaces (id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_commerciaux_workspace ON commerciaux (workspace_id);

ALTER TABLE clients ADD COLUMN commercial_id TEXT;
CREATE INDEX IF NOT EXISTS idx_clients_commercial ON clients (commercial_id);

ALTER TABLE invoices ADD COLUMN commercial_id TEXT;
ALTER TABLE invoices ADD COLUMN commission_rate REAL DEFAULT 0.0;
ALTER TABLE invoices ADD COLUMN commission_amount REAL DEFAULT 0.0;
CREATE INDEX IF NOT EXISTS idx_invoices_commercial ON invoices (commercial_id);

ALTER TABLE payments ADD COLUMN commercial_id TEXT;
ALTER TABLE payments ADD COLUMN commission_earned REAL DEFAULT 0.0;
CREATE INDEX IF NOT EXISTS idx_payments_commercial ON payments (commercial_id);
