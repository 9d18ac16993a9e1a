// Start-up and memory in the real window, each beside a plain window of the same kind showing one static
// page (the baseline), measured in the same run:
// - cold start: from the process's start to its first screen drawn (the app: signed in, the dashboard with
//   its data), at 40 and at 50,000 documents;
// - memory: the proportional set size (PSS) of the process and the web engine's processes it started,
//   for the app after visiting every section and scrolling its lists to the end.
// Reports only; nothing here fails on a figure.

import { afterAll, describe, it } from 'vitest';

import { App, appBinary } from '../../e2e/support/app';
import { FIRST_SCREEN_DRAWN } from '../../ui/dashboard/marks';
import { generateFile } from './data';
import {
  attempt,
  helloBinary,
  HelloWindow,
  median,
  pause,
  POST_TO_BENCH,
  processesOf,
  processStartedAt,
  pssMiB,
  ratioText,
} from './support';

const RUNS = 5;
/** The company fixture brings documents of its own; the generated ones make up the rest. */
const FIXTURE_DOCUMENTS = 8;

interface Figures {
  label: string;
  startMs: number;
  pssMiB: number;
}

const results: Figures[] = [];
const failures: string[] = [];

async function record(label: string, measure: () => Promise<Figures>): Promise<void> {
  const figures = await attempt(measure);
  if (typeof figures === 'string') failures.push(`${label}: ${figures}`);
  else results.push(figures);
}

const STATIC_PAGE = `<script>
  const post = ${POST_TO_BENCH};
  requestAnimationFrame(() => post('drawn ' + (performance.timeOrigin + performance.now())));
</script>`;

async function measurePlainWindow(): Promise<Figures> {
  const starts: number[] = [];
  let memory = 0;
  for (let run = 0; run < RUNS; run++) {
    const window = HelloWindow.start(
      '<style>body { font: 15px sans-serif; margin: 40px }</style>',
      `<h1>Bonjour</h1><p>Une page statique dans une fenêtre du même genre que l'application.</p>${STATIC_PAGE}`,
    );
    try {
      const started = processStartedAt(window.pid);
      starts.push(Number(await window.line('drawn ')) - started);
      await pause(2000);
      memory = pssMiB(processesOf(helloBinary()));
    } finally {
      window.close();
    }
    await pause(500);
  }
  return { label: 'plain window, static page', startMs: median(starts), pssMiB: memory };
}

// Milliseconds since 1970 at which the page drew its first screen with data, once it has.
const FIRST_SCREEN_AT = `
  const done = arguments[arguments.length - 1];
  const wait = () => {
    const [mark] = performance.getEntriesByName(arguments[0]);
    if (mark !== undefined) done(performance.timeOrigin + mark.startTime); else setTimeout(wait, 20);
  };
  wait();`;

// Opens every section in turn and scrolls whatever scrolls in it to the end, as a day's work would.
const VISIT_EVERY_SECTION = `
  const done = arguments[arguments.length - 1];
  const pause = (ms) => new Promise((resume) => setTimeout(resume, ms));
  (async () => {
    const entries = [...document.querySelectorAll('.nav-entry[data-section]')];
    for (const entry of [...entries, entries[0]]) {
      entry.click();
      await pause(800);
      const scrollers = [...document.querySelectorAll('.content, .content *')].filter(
        (element) => element.scrollHeight > element.clientHeight + 20 && /auto|scroll/.test(getComputedStyle(element).overflowY),
      );
      for (const scroller of scrollers) {
        for (let step = 1; step <= 20; step++) {
          scroller.scrollTop = (scroller.scrollHeight * step) / 20;
          await new Promise((resume) => requestAnimationFrame(resume));
        }
      }
      await pause(200);
    }
    done(entries.length);
  })();`;

async function measureApp(documents: number): Promise<Figures> {
  const app = await App.start();
  try {
    // The generated cheques and bills refer to every tenth generated document.
    const payments = documents >= 10_000 ? 5_000 : 0;
    await generateFile(app, { documents: Math.max(documents - FIXTURE_DOCUMENTS, payments * 10), payments });
    await app.completeSetup();
    const starts: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await app.restart();
      await app.driver.manage().setTimeouts({ script: 120_000 });
      const drawnAt = await app.driver.executeAsyncScript<number>(FIRST_SCREEN_AT, FIRST_SCREEN_DRAWN);
      const [pid] = processesOf(appBinary());
      if (pid === undefined) throw new Error('the app runs in no process');
      starts.push(drawnAt - processStartedAt(pid));
    }
    await app.driver.executeAsyncScript(VISIT_EVERY_SECTION);
    await pause(2000);
    return {
      label: `app, ${documents.toLocaleString('en')} documents`,
      startMs: median(starts),
      pssMiB: pssMiB(processesOf(appBinary())),
    };
  } finally {
    await app.close();
  }
}

describe('start-up and memory', () => {
  afterAll(() => {
    const baseline = results.find((row) => row.label.startsWith('plain'));
    const small = results.find((row) => row.label.includes(' 40 '));
    const lines = results.map((row) => {
      const start = baseline ? ratioText(row.startMs, baseline.startMs, 'ms') : '';
      const memory = baseline ? ratioText(row.pssMiB, baseline.pssMiB, 'MiB') : '';
      const flat =
        small !== undefined && row !== small && row !== baseline
          ? ` | memory against 40 documents ×${(row.pssMiB / small.pssMiB).toFixed(2)}`
          : '';
      return `${row.label.padEnd(28)} | cold start ${start} | PSS ${memory}${flat}`;
    });
    console.log(
      [
        '',
        `== start-up and memory (median of ${RUNS} starts, process start to first screen drawn; PSS after every section;`,
        '   goals: start ≤ 1.5× the plain window, PSS ≤ 1.5× the plain window and ≤ 1.2× between 40 and 50,000 documents)',
        ...lines,
        ...failures,
        '',
      ].join('\n'),
    );
  });

  it('starts a plain window', async () => {
    await record('plain window', measurePlainWindow);
  });

  it.each([40, 50_000])('starts the app with %i documents', async (documents) => {
    await record(`app, ${documents} documents`, () => measureApp(documents));
  });
});
