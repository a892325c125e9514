// SQLite's LIKE folds ASCII only; trying the typed, lower, upper and capitalised forms finds
// Cyrillic names whatever case the user typed them in.

function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1).toLowerCase();
}

/** The four LIKE patterns ("%…%") of a search text. */
export function searchPatterns(query: string): string[] {
  const forms = [query, query.toLowerCase(), query.toUpperCase(), capitalise(query)];
  return forms.map((form) => `%${form}%`);
}
