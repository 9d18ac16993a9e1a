// The portfolio's rules as tables (moves, overdue, totals, the rows a view shows, the details entered at
// the desk), then its reads and writes against the real SQL bridge.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { execute, resetSharedHandle, select } from '../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import {
  depositStatusOf,
  detailsProblem,
  dueDateInstant,
  type InstrumentDetails,
  isOverdue,
  isRealDate,
  loadCalendarPayments,
  loadPortfolioPayments,
  portfolioTotals,
  type PortfolioPayment,
  saveInstrumentDetails,
  setDepositStatus,
  transitionsFrom,
  visiblePayments,
} from './model';
import { portfolioMenuPlacement } from './placement';

const payment = (fields: Partial<PortfolioPayment>): PortfolioPayment => ({
  id: 'pay-1',
  invoiceId: 'inv-1',
  clientId: 'client-1',
  amount: 100,
  currency: 'MAD',
  method: 'CHECK',
  status: 'PENDING',
  chequeNumber: '',
  bankName: '',
  drawerName: '',
  dueDate: '',
  depositStatus: 'PORTEFEUILLE',
  createdAt: '2027-01-01 00:00:00',
  invoiceNumber: 'FAC-2027-0001',
  clientName: 'Épicerie Atlas',
  clientEmail: '',
  ...fields,
});

describe('moves between places', () => {
  it.each([
    [null, ['REMIS_ENCAISSEMENT', 'ENCAISSE', 'IMPAYE']],
    ['', ['REMIS_ENCAISSEMENT', 'ENCAISSE', 'IMPAYE']],
    ['PORTEFEUILLE', ['REMIS_ENCAISSEMENT', 'ENCAISSE', 'IMPAYE']],
    ['REMIS_ENCAISSEMENT', ['ENCAISSE', 'IMPAYE']],
    ['ENCAISSE', []],
    ['IMPAYE', ['PORTEFEUILLE']],
    ['RETOURNE', []],
  ] as const)('from %j the menu offers %j', (from, to) => {
    expect(transitionsFrom(from).map((move) => move.to)).toEqual(to);
  });

  it('words each move in both languages, the calendar writing its own capitals', () => {
    const [submit, collect] = transitionsFrom(null);
    expect(submit?.label).toEqual({ fr: "Remettre à l'encaissement", en: 'Submit for collection' });
    expect(submit?.calendarLabel?.en).toBe('Submit for Collection');
    expect(collect?.label.fr).toBe("Confirmer l'Encaissement");
    expect(transitionsFrom('IMPAYE')[0]?.label.en).toBe('Return to Portfolio');
  });

  it('reads a missing place as held in the portfolio and keeps unknown ones', () => {
    expect([null, undefined, '', 'IMPAYE', 'RETOURNE'].map(depositStatusOf)).toEqual([
      'PORTEFEUILLE',
      'PORTEFEUILLE',
      'PORTEFEUILLE',
      'IMPAYE',
      'RETOURNE',
    ]);
  });
});

describe('overdue', () => {
  const at = new Date('2027-03-10T00:00:00.000Z');
  it.each([
    ['no due date', '', null, false],
    ['a NULL place, date passed', '2027-03-09', null, true],
    ['held, date passed', '2027-03-09', 'PORTEFEUILLE', true],
    ['submitted, date passed', '2027-01-01', 'REMIS_ENCAISSEMENT', true],
    ['collected, date passed', '2027-03-09', 'ENCAISSE', false],
    ['unpaid, date passed', '2027-03-09', 'IMPAYE', true],
    ['due today at midnight UTC, now exactly midnight', '2027-03-10', 'PORTEFEUILLE', false],
    ['due tomorrow', '2027-03-11', 'PORTEFEUILLE', false],
    ['a time stamp without zone, read as UTC, one second before', '2027-03-09 23:59:59', null, true],
    ['an ISO time with its zone, later that day', '2027-03-10T01:00:00+02:00', null, true],
    ['an unreadable date', 'bientôt', null, false],
    ['a date that does not exist', '2027-02-30', null, false],
  ])('%s', (_case, dueDate, depositStatus, overdue) => {
    expect(isOverdue({ dueDate, depositStatus }, at)).toBe(overdue);
  });

  it('turns at midnight UTC of the due date, not before', () => {
    const due = { dueDate: '2027-03-10', depositStatus: 'PORTEFEUILLE' };
    expect(isOverdue(due, new Date('2027-03-10T00:00:00.000Z'))).toBe(false);
    expect(isOverdue(due, new Date('2027-03-10T00:00:00.001Z'))).toBe(true);
    expect(dueDateInstant('2027-03-10')).toBe(Date.UTC(2027, 2, 10));
  });

  it.each([
    ['2027-02-28', true],
    ['2028-02-29', true],
    ['2027-02-29', false],
    ['2027-13-01', false],
    ['27-01-01', false],
    ['2027-1-5', false],
  ])('%s is a real date: %s', (text, real) => {
    expect(isRealDate(text)).toBe(real);
  });
});

describe('totals and views', () => {
  const payments = [
    payment({ id: 'a', amount: 100.1, depositStatus: 'PORTEFEUILLE', chequeNumber: 'CH-100' }),
    payment({ id: 'b', amount: 0.2, depositStatus: 'PORTEFEUILLE', method: 'TRAITE', bankName: 'Attijari' }),
    payment({ id: 'c', amount: 50, depositStatus: 'REMIS_ENCAISSEMENT', drawerName: 'Karim Benali' }),
    payment({ id: 'd', amount: 70, depositStatus: 'ENCAISSE', invoiceNumber: 'FAC-2027-0042' }),
    payment({ id: 'e', amount: 30, depositStatus: 'IMPAYE', method: 'TRAITE', clientName: 'Bazar du Sud' }),
    payment({ id: 'f', amount: 999, depositStatus: 'RETOURNE' }),
  ];

  it('adds every payment to the total of its place, in centimes, whatever the view', () => {
    expect(portfolioTotals(payments)).toEqual({
      PORTEFEUILLE: 10030,
      REMIS_ENCAISSEMENT: 5000,
      ENCAISSE: 7000,
      IMPAYE: 3000,
    });
  });

  it.each([
    ['the cheques', { method: 'CHECK', search: '', status: 'ALL' }, ['a', 'c', 'd', 'f']],
    ['the bills', { method: 'TRAITE', search: '', status: 'ALL' }, ['b', 'e']],
    ['held cheques', { method: 'CHECK', search: '', status: 'PORTEFEUILLE' }, ['a']],
    ['a number, any case', { method: 'CHECK', search: 'ch-1', status: 'ALL' }, ['a']],
    ['a bank', { method: 'TRAITE', search: 'ATTI', status: 'ALL' }, ['b']],
    ['a drawer', { method: 'CHECK', search: ' benali ', status: 'ALL' }, ['c']],
    ['a client', { method: 'TRAITE', search: 'bazar', status: 'ALL' }, ['e']],
    ['an invoice number without its #', { method: 'CHECK', search: '0042', status: 'ALL' }, ['d']],
    ['search and filter together', { method: 'CHECK', search: 'fac', status: 'ENCAISSE' }, ['d']],
  ] as const)('shows %s', (_case, view, ids) => {
    expect(visiblePayments(payments, view).map((shown) => shown.id)).toEqual(ids);
  });
});

describe('details entered at the desk', () => {
  const details = (fields: Partial<InstrumentDetails>): InstrumentDetails => ({
    chequeNumber: '0012345',
    bankName: 'BMCE',
    drawerName: 'Karim',
    dueDate: '2027-04-30',
    ...fields,
  });
  it.each([
    ['complete details', {}, null],
    ['no due date', { dueDate: '' }, null],
    ['a due date that does not exist', { dueDate: '2027-04-31' }, { field: 'dueDate', reason: 'notADate' }],
    ['a due date in another form', { dueDate: '30/04/2027' }, { field: 'dueDate', reason: 'notADate' }],
    ['a number at its limit once trimmed', { chequeNumber: `  ${'9'.repeat(40)}  ` }, null],
    ['a number too long', { chequeNumber: '9'.repeat(41) }, { field: 'chequeNumber', limit: 40 }],
    ['a bank too long', { bankName: 'B'.repeat(81) }, { field: 'bankName', limit: 80 }],
    ['a drawer too long', { drawerName: 'é'.repeat(121) }, { field: 'drawerName', limit: 120 }],
  ])('%s', (_case, fields, problem) => {
    const found = detailsProblem(details(fields));
    if (problem === null) expect(found).toBeNull();
    else expect(found).toMatchObject(problem);
  });
});

type Row = Record<string, unknown>;

describe.skipIf(!harnessAvailable())('the portfolio against the SQL bridge', () => {
  let harness: Harness;
  const now = "datetime('now')";

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at)
       VALUES ('ws-1', 'Atlas', ${now}, ${now}), ('ws-2', 'Other', ${now}, ${now})`,
    );
    await execute(
      `INSERT INTO users (id, email, created_at, updated_at) VALUES ('user-1', 'a@x.ma', ${now}, ${now})`,
    );
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
       VALUES ('client-1', 'user-1', 'ws-1', 'Épicerie Atlas', 'atlas@x.ma', ${now}, ${now})`,
    );
    await execute(
      `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date,
                             status, deleted_at, created_at, updated_at)
       VALUES ('inv-1', 'user-1', 'client-1', 'ws-1', 'FACTURE', 'FAC-2027-0001', '2027-01-01', 'DRAFT', NULL, ${now}, ${now}),
              ('inv-2', 'user-1', 'client-1', 'ws-1', 'FACTURE', 'FAC-2027-0002', '2027-01-01', 'DRAFT',
               '2027-01-03 00:00:00', ${now}, ${now})`,
    );
  });
  afterAll(() => harness.stop());
  beforeEach(async () => {
    await execute('DELETE FROM payments');
  });

  const addPayment = (
    id: string,
    fields: {
      method?: string;
      due?: string | null;
      status?: string | null;
      ws?: string;
      invoice?: string;
      created?: string;
      deleted?: string;
    },
  ) =>
    execute(
      `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, due_date,
                             deposit_status, deleted_at, is_dirty, created_at, updated_at)
       VALUES ($1, $2, 'client-1', 'user-1', $3, 100, $4, $5, $6, $7, 0, $8, $8)`,
      [
        id,
        fields.invoice ?? 'inv-1',
        fields.ws ?? 'ws-1',
        fields.method ?? 'CHECK',
        fields.due ?? null,
        fields.status ?? null,
        fields.deleted ?? null,
        fields.created ?? '2027-01-01 10:00:00',
      ],
    );

  it('loads the cheques and bills of the workspace, undated first, then by date, then newest', async () => {
    await addPayment('pay-dated-late', { due: '2027-05-01' });
    await addPayment('pay-dated-soon', { due: '2027-02-01', method: 'TRAITE' });
    await addPayment('pay-undated-old', { created: '2027-01-01 09:00:00' });
    await addPayment('pay-undated-new', { created: '2027-01-02 09:00:00', status: 'IMPAYE' });
    await addPayment('pay-cash', { method: 'CASH' });
    await addPayment('pay-other-ws', { ws: 'ws-2' });
    await addPayment('pay-deleted', { deleted: '2027-01-05 00:00:00' });
    await addPayment('pay-of-deleted-invoice', { invoice: 'inv-2', due: '2027-12-31' });

    const loaded = await loadPortfolioPayments('ws-1');

    expect(loaded.map((row) => row.id)).toEqual([
      'pay-undated-new',
      'pay-undated-old',
      'pay-dated-soon',
      'pay-dated-late',
      'pay-of-deleted-invoice',
    ]);
    expect(loaded[1]).toMatchObject({
      depositStatus: 'PORTEFEUILLE',
      invoiceNumber: 'FAC-2027-0001',
      clientName: 'Épicerie Atlas',
      clientEmail: 'atlas@x.ma',
      amount: 100,
    });
    expect(loaded[0]?.depositStatus).toBe('IMPAYE');
    expect(loaded[4]?.invoiceNumber).toBe('FAC-2027-0002');

    // The calendar's narrower read: the same rows in the same order, each with what the portfolio has.
    const calendar = await loadCalendarPayments('ws-1');
    expect(calendar).toEqual(
      loaded.map((row) => ({
        id: row.id,
        amount: row.amount,
        method: row.method,
        chequeNumber: row.chequeNumber,
        bankName: row.bankName,
        drawerName: row.drawerName,
        dueDate: row.dueDate,
        depositStatus: row.depositStatus,
        invoiceNumber: row.invoiceNumber,
        clientName: row.clientName,
      })),
    );
  });

  it('moves a payment to a new place, marked for synchronisation, and says when it is gone', async () => {
    await addPayment('pay-1', {});
    await execute("UPDATE payments SET updated_at = '2020-01-01 00:00:00'");

    await setDepositStatus('pay-1', 'REMIS_ENCAISSEMENT');

    const [row] = await select<Row>('SELECT deposit_status, is_dirty, updated_at, status FROM payments');
    expect(row).toMatchObject({ deposit_status: 'REMIS_ENCAISSEMENT', is_dirty: 1, status: 'PENDING' });
    expect(row?.updated_at).not.toBe('2020-01-01 00:00:00');
    expect(row?.updated_at).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    await expect(setDepositStatus('pay-none', 'ENCAISSE')).rejects.toThrow(/no longer exists/);
  });

  it('records the details of an instrument, trimmed, empty ones as none, refusing what is invalid', async () => {
    await addPayment('pay-1', { due: '2027-01-01' });

    await saveInstrumentDetails('pay-1', {
      chequeNumber: '  0012345 ',
      bankName: 'BMCE Bank',
      drawerName: '',
      dueDate: '2027-06-30',
    });

    const read = async () =>
      (
        await select<Row>('SELECT cheque_number, bank_name, drawer_name, due_date, is_dirty FROM payments')
      )[0];
    expect(await read()).toEqual({
      cheque_number: '0012345',
      bank_name: 'BMCE Bank',
      drawer_name: null,
      due_date: '2027-06-30',
      is_dirty: 1,
    });
    await expect(
      saveInstrumentDetails('pay-1', {
        chequeNumber: 'X',
        bankName: '',
        drawerName: '',
        dueDate: '2027-06-31',
      }),
    ).rejects.toThrow();
    expect((await read())?.cheque_number).toBe('0012345');
  });
});

describe('where the row menu opens', () => {
  const viewport = { width: 1280, height: 800 };
  const button = (top: number, right = 1200) => ({
    top,
    bottom: top + 30,
    left: right - 30,
    right,
    width: 30,
  });
  it.each([
    ['held, 170 px left under the button', null, 600, false],
    ['held, 164 px left', 'PORTEFEUILLE', 606, true],
    ['submitted, 131 px left', 'REMIS_ENCAISSEMENT', 639, false],
    ['submitted, 129 px left', 'REMIS_ENCAISSEMENT', 641, true],
    ['collected, 96 px left', 'ENCAISSE', 674, false],
    ['unpaid, 94 px left', 'IMPAYE', 676, true],
  ])('%s: above %s', (_case, status, top, above) => {
    expect(portfolioMenuPlacement(status, button(top), viewport).above).toBe(above);
  });

  it.each([
    ['right-aligned with its button', 1200, '1008px'],
    ['kept 202 px short of the right edge', 1279, '1078px'],
    ['kept 10 px from the left edge', 100, '10px'],
  ])('is %s', (_case, right, left) => {
    expect(portfolioMenuPlacement(null, button(100, right), viewport).style.left).toBe(left);
  });
});
