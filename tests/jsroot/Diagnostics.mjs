// Every line that JSROOT prints is a diagnostic of the file read: the checks collect them all
// and fail on any. report() writes past the capture.
export function captureConsole() {
   const diagnostics = [];
   const originals = {};
   for (const level of ['log', 'warn', 'error', 'info', 'debug']) {
      originals[level] = console[level];
      console[level] = (...args) => diagnostics.push(`${level}: ${args.join(' ')}`);
   }
   return { diagnostics, report: (...args) => originals.log(...args) };
}
