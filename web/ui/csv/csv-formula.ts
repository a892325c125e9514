// A spreadsheet runs a cell that begins with "=", "+", "-" or "@" (also after a tab or a carriage
// return) as a formula, so a name typed into a web form could open links or run commands when an
// export is opened. Such cells are written with a leading "'", which spreadsheets show as text.

const FORMULA_START = /^[=+\-@\t\r]/;
// A number, and a phone number: digits, spaces, "+", "-", "(", ")" only. Spreadsheets read both
// as harmless values, and users expect "+7 900 111-22-33" and "-12.5" unchanged.
const NUMBER = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)(e[+-]?\d+)?$/i;
const PHONE = /^[\d +\-()]*\d[\d +\-()]*$/;

function runsAsFormula(text: string): boolean {
  return FORMULA_START.test(text) && !NUMBER.test(text) && !PHONE.test(text);
}

// A value that already starts with "'" before a would-be formula is guarded too, so that the
// import, which drops one "'" before such a rest, gives it back unchanged.
function needsGuard(text: string): boolean {
  return runsAsFormula(text.replace(/^'+/, ''));
}

/** The text of an exported cell made safe to open in a spreadsheet. */
export function guardCsvFormula(text: string): string {
  return needsGuard(text) ? `'${text}` : text;
}

/** An imported cell with the "'" of our own export removed again, so the value comes back as it was. */
export function unguardCsvFormula(text: string): string {
  return text.startsWith("'") && needsGuard(text.slice(1)) ? text.slice(1) : text;
}
