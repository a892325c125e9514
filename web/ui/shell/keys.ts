// Key matching shared by the shell shortcuts and the palette's Ctrl+K.

export type KeyLike = { key: string; code?: string };

const CYRILLIC = /\p{Script=Cyrillic}/u;
const LETTER_CODE = /^Key([A-Z])$/;

// The lower-case character a key produced. On a Cyrillic layout the letters are read from the
// physical key instead, so "g d" and Ctrl+K work without switching the layout.
export function keyCharacter(event: KeyLike): string {
  const produced = event.key.toLowerCase();
  if (produced.length === 1 && CYRILLIC.test(produced)) {
    const physical = LETTER_CODE.exec(event.code ?? '');
    if (physical) return physical[1].toLowerCase();
  }
  return produced;
}

export function isPaletteToggle(event: KeyLike & { ctrlKey: boolean; metaKey: boolean }): boolean {
  return (event.ctrlKey || event.metaKey) && keyCharacter(event) === 'k';
}
