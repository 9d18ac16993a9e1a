// What a spreadsheet would misread: separators and quotes inside a text, and a text that would run as a
// formula, also where it stands in a column of figures.

import { describe, expect, it } from 'vitest';

import { toCsv } from './csv';

describe('CSV writer', () => {
  it('quotes what needs it and keeps texts from running as formulas', () => {
    const csv = toCsv(
      [
        {
          name: 'T',
          header: ['A', 'B'],
          kinds: ['text', 'money'],
          rows: [
            ['Dit "Le Patron"', '=HYPERLINK("x")'],
            ['ligne\nsuivante', -1234.5],
            ['+212 600', null],
          ],
        },
        { name: 'U', header: ['Taux'], kinds: ['rate'], rows: [[0.055], ['-Total']] },
      ],
      'fr',
    );
    expect(csv).toBe(
      '\ufeffA;B\r\n"Dit ""Le Patron""";"\'=HYPERLINK(""x"")"\r\n"ligne\nsuivante";-1234,50\r\n\'+212 600;\r\n' +
        "\r\nTaux\r\n5,5 %\r\n'-Total\r\n",
    );
  });
});
