/** Where fail-writes' redirect leads: a captive portal's sign-in page, answered 200 to any method. */
export const PORTAL_PATH = '/__test/portal';

export const PORTAL_PAGE =
  '<!doctype html><html><head><title>Вход в сеть</title></head><body><form>Войдите, чтобы продолжить</form></body></html>';
