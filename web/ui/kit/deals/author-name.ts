/** The author written into a deal entry: the user's name, else e-mail; null when neither is set. */
export function authorNameOf(user: { name?: unknown; email?: unknown } | null | undefined): string | null {
  const name = typeof user?.name === 'string' ? user.name.trim() : '';
  if (name !== '') return name;
  const email = typeof user?.email === 'string' ? user.email.trim() : '';
  return email !== '' ? email : null;
}
