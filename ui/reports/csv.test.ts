// What a spreadsheet would misread: separators and quotes inside a text, and a text that would run as a
// formula.

import { describe, expect, it } from 'vitest';

import { toCsv } from './csv';

describe('CSV writer', () => {
  it('quotes what needs it and keeps texts from running as formulas', () => {
    const csv = toCsv(
      [
        {
          name: 'T',
          header: ['A', 'B'],
          rows: [
            [
              { kind: 'text', value: 'Dit "Le Patron"' },
              { kind: 'text', value: '=HYPERLINK("x")' },
            ],
            [
              { kind: 'text', value: 'ligne\nsuivante' },
              { kind: 'money', value: -1234.5 },
            ],
            [
              { kind: 'text', value: '+212 600' },
              { kind: 'rate', value: 0.055 },
            ],
          ],
        },
      ],
      'fr',
    );
    expect(csv).toBe(
      '\ufeffA;B\r\n"Dit ""Le Patron""";"\'=HYPERLINK(""x"")"\r\n"ligne\nsuivante";-1234,50\r\n\'+212 600;5,5 %\r\n',
    );
  });
});
