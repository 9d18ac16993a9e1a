PRAGMA foreign_keys = ON;

CREATE TABLE IF NOT EXISTS users (
    id TEXT PRIMARY KEY,
    name TEXT,
    email TEXT UNIQUE NOT NULL,
    password TEXT,
    email_verified TEXT,
    image TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    timezone TEXT DEFAULT 'UTC',
    currency TEXT DEFAULT 'MAD',
    language TEXT DEFAULT 'en',
    date_format TEXT DEFAULT 'MM/DD/YYYY',
    company_name TEXT,
    company_email TEXT,
    company_phone TEXT,
    company_address TEXT,
    company_website TEXT,
    company_logo TEXT,
    tax_rate REAL DEFAULT 0,
    tax_number TEXT,
    email_notifications INTEGER DEFAULT 1,
    push_notifications INTEGER DEFAULT 0,
    sms_notifications INTEGER DEFAULT 0,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT
);

CREATE TABLE IF NOT EXISTS workspaces (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    type TEXT DEFAULT 'PERSONAL',
    description TEXT,
    avatar TEXT,
    ice TEXT,
    identifiantFiscal TEXT,
    registreCommerce TEXT,
    taxeProfessionnelle TEXT,
    address TEXT,
    city TEXT,
    is_default INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT
);

CREATE TABLE IF NOT EXISTS workspace_members (
    id TEXT PRIMARY KEY,
    workspace_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    role TEXT DEFAULT 'MEMBER',
    joined_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    UNIQUE (workspace_id, user_id),
    FOREIGN KEY (workspace_id) REFERENCES workspaces (id) ON DELETE CASCADE,
    FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS clients (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    workspace_id TEXT NOT NULL,
    name TEXT NOT NULL,
    email TEXT NOT NULL,
    phone TEXT,
    website TEXT,
    ice TEXT,
    identifiantFiscal TEXT,
    registreCommerce TEXT,
    taxeProfessionnelle TEXT,
    address TEXT,
    city TEXT,
    state TEXT,
    zip_code TEXT,
    country TEXT DEFAULT 'MA',
    company_name TEXT,
    tax_number TEXT,
    notes TEXT,
    status TEXT DEFAULT 'ACTIVE',
    tags TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    last_contact TEXT,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    UNIQUE (user_id, workspace_id, email),
    FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE,
    FOREIGN KEY (workspace_id) REFERENCES workspaces (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS products (
    id TEXT PRIMARY KEY,
    workspace_id TEXT NOT NULL,
    sku TEXT NOT NULL,
    designation TEXT NOT NULL,
    base_price_ht REAL NOT NULL,
    vat_rate REAL DEFAULT 0.20,
    unit TEXT DEFAULT 'pièce',
    stock INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    FOREIGN KEY (workspace_id) REFERENCES workspaces (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS livreurs (
    id TEXT PRIMARY KEY,
    workspace_id TEXT NOT NULL,
    name TEXT NOT NULL,
    phone TEXT,
    license_plate TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    FOREIGN KEY (workspace_id) REFERENCES workspaces (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS invoices (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    client_id TEXT NOT NULL,
    workspace_id TEXT NOT NULL,
    template_id TEXT,
    document_type TEXT DEFAULT 'FACTURE',
    invoice_number TEXT UNIQUE NOT NULL,
    title TEXT,
    description TEXT,
    issue_date TEXT NOT NULL,
    due_date TEXT,
    paid_date TEXT,
    subtotal REAL DEFAULT 0,
    tax_amount REAL DEFAULT 0,
    discount_amount REAL DEFAULT 0,
    total REAL DEFAULT 0,
    currency TEXT DEFAULT 'MAD',
    tax_rate REAL DEFAULT 0,
    status TEXT DEFAULT 'DRAFT',
    payment_status TEXT DEFAULT 'PENDING',
    sent_at TEXT,
    viewed_at TEXT,
    reminder_sent INTEGER DEFAULT 0,
    notes TEXT,
    terms TEXT,
    tags TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    demo_irn TEXT,
    demo_qr_png TEXT,
    demo_irn_created_at TEXT,
    irn_manual TEXT,
    irn_manual_at TEXT,
    original_invoice_id TEXT,
    consolidated_invoice_id TEXT,
    converted_from_id TEXT,
    template_name TEXT DEFAULT 'template1',
    livreur_id TEXT,
    livreur_name TEXT,
    livreur_plate TEXT,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE,
    FOREIGN KEY (client_id) REFERENCES clients (id) ON DELETE RESTRICT,
    FOREIGN KEY (workspace_id) REFERENCES workspaces (id) ON DELETE CASCADE,
    FOREIGN KEY (livreur_id) REFERENCES livreurs (id) ON DELETE SET NULL,
    FOREIGN KEY (original_invoice_id) REFERENCES invoices (id) ON DELETE SET NULL,
    FOREIGN KEY (consolidated_invoice_id) REFERENCES invoices (id) ON DELETE SET NULL,
    FOREIGN KEY (converted_from_id) REFERENCES invoices (id) ON DELETE SET NULL
);

CREATE TABLE IF NOT EXISTS line_items (
    id TEXT PRIMARY KEY,
    invoice_id TEXT NOT NULL,
    description TEXT NOT NULL,
    quantity REAL DEFAULT 1,
    unit_price REAL NOT NULL,
    amount REAL DEFAULT 0,
    sku TEXT,
    unit TEXT DEFAULT 'item',
    vat_rate REAL DEFAULT 0.20,
    notes TEXT,
    source_bl_number TEXT,
    source_bl_date TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS payments (
    id TEXT PRIMARY KEY,
    invoice_id TEXT NOT NULL,
    client_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    workspace_id TEXT NOT NULL,
    amount REAL NOT NULL,
    currency TEXT DEFAULT 'MAD',
    method TEXT NOT NULL,
    status TEXT DEFAULT 'PENDING',
    transaction_id TEXT,
    gateway TEXT,
    gateway_data TEXT,
    notes TEXT,
    cheque_number TEXT,
    bank_name TEXT,
    drawer_name TEXT,
    due_date TEXT,
    deposit_status TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    processed_at TEXT,
    is_dirty INTEGER DEFAULT 0,
    last_synced_at TEXT,
    deleted_at TEXT,
    FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE,
    FOREIGN KEY (client_id) REFERENCES clients (id) ON DELETE RESTRICT,
    FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE,
    FOREIGN KEY (workspace_id) REFERENCES workspaces (id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_clients_workspace ON clients (workspace_id);
CREATE INDEX IF NOT EXISTS idx_clients_status ON clients (status);
CREATE INDEX IF NOT EXISTS idx_products_workspace ON products (workspace_id);
CREATE INDEX IF NOT EXISTS idx_products_sku ON products (sku);
CREATE INDEX IF NOT EXISTS idx_invoices_workspace ON invoices (workspace_id);
CREATE INDEX IF NOT EXISTS idx_invoices_client ON invoices (client_id);
CREATE INDEX IF NOT EXISTS idx_invoices_user ON invoices (user_id);
CREATE INDEX IF NOT EXISTS idx_invoices_doc_type ON invoices (document_type);
CREATE INDEX IF NOT EXISTS idx_invoices_status ON invoices (status);
CREATE INDEX IF NOT EXISTS idx_invoices_created_at ON invoices (created_at);
CREATE INDEX IF NOT EXISTS idx_line_items_invoice ON line_items (invoice_id);
CREATE INDEX IF NOT EXISTS idx_payments_workspace ON payments (workspace_id);
CREATE INDEX IF NOT EXISTS idx_payments_invoice ON payments (invoice_id);
CREATE INDEX IF NOT EXISTS idx_payments_client ON payments (client_id);
CREATE INDEX IF NOT EXISTS idx_payments_status ON payments (status);
