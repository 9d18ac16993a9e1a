// Repeats, as the run's very last lines, each failed journey with the first lines of its error. A log
// that is only kept in its last lines (as CI keeps it) then still says which step failed first and why,
// rather than only the last of the failures that followed from it.

import type { Reporter, TestModule } from 'vitest/node';

const LINES_PER_ERROR = 4;

export default class FailureSummary implements Reporter {
  onTestRunEnd(testModules: ReadonlyArray<TestModule>): void {
    const lines: string[] = [];
    for (const testModule of testModules) {
      for (const error of testModule.errors())
        lines.push(`${testModule.moduleId}: ${firstLines(error.message)}`);
      for (const testCase of testModule.children.allTests()) {
        const result = testCase.result();
        if (result.state !== 'failed') continue;
        const message = result.errors.map((error) => firstLines(error.message)).join(' / ');
        lines.push(`${testCase.fullName}: ${message}`);
      }
    }
    if (lines.length === 0) return;
    process.stdout.write(
      `\nFailed journeys, in the order they ran:\n${lines.map((l) => `- ${l}`).join('\n')}\n`,
    );
  }
}

function firstLines(message: string): string {
  return message.split('\n').slice(0, LINES_PER_ERROR).join(' ').replace(/\s+/g, ' ').slice(0, 600);
}
