import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// What the data layer and the kit may never import: the screens, the shell and the test instruments.
const UI_ABOVE_DATA = [{ group: ['**/screens/**', '**/shell/**', '**/testing/**'] }];

/** Refuses every import out of its own folder but into the named data folders below it and web/shared. */
function dataLayer(message, below) {
  return { regex: `^\\.\\./(?!${[...below.map((name) => `${name}/`), '\\.\\./shared/'].join('|')})`, message };
}

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'e2e-results/**'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: {
      ecmaVersion: 2022,
      globals: { ...globals.browser },
      parserOptions: { project: ['./tsconfig.json'], tsconfigRootDir: import.meta.dirname },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-misused-promises': ['error', { checksVoidReturn: { attributes: false } }],
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // Values shared by data and ui sit below both and import neither.
    files: ['shared/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': ['error', { patterns: ['**/data/**', '**/ui/**', '**/testing/**'] }],
    },
  },
  {
    // The test instruments may use data and ui, never the other way round: the e2e build's one
    // dynamic import in ui/main.tsx is what keeps them out of the production bundle.
    files: ['data/**/*.{ts,tsx}', 'ui/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': ['error', { patterns: ['**/testing/**'] }],
      'no-restricted-syntax': [
        'error',
        { selector: 'ImportExpression[source.value=/testing\\//]', message: 'Only ui/main.tsx loads web/testing.' },
      ],
    },
  },
  {
    files: ['ui/main.tsx'],
    rules: { 'no-restricted-syntax': 'off' },
  },
  {
    // Imports flow one way: shared -> kit and data -> screens -> shell.
    files: ['data/**/*.{ts,tsx}', 'ui/kit/**/*.{ts,tsx}', 'ui/csv/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': ['error', { patterns: UI_ABOVE_DATA }],
    },
  },
  // Inside the data layer imports flow one way too: session -> database -> sync -> the registry and
  // provider at the top of web/data -> records. A layer imports only those below it, so nothing under
  // the provider can reach a table family and the upload path stays out of the records. Tests may
  // use the shared fakes in data/__tests__.
  {
    files: ['data/session/**/*.{ts,tsx}'],
    ignores: ['**/__tests__/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [dataLayer('The session imports only web/shared.', [])] }],
    },
  },
  {
    files: ['data/database/**/*.{ts,tsx}'],
    ignores: ['**/__tests__/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [dataLayer('The local database imports only the session below it.', ['session'])] },
      ],
    },
  },
  {
    files: ['data/sync/**/*.{ts,tsx}'],
    ignores: ['**/__tests__/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [dataLayer('Sync imports only the session and the local database below it.', ['session', 'database'])] },
      ],
    },
  },
  {
    files: ['data/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { group: ['./records/**'], message: 'The registry and the provider sit below the records.' },
            ...UI_ABOVE_DATA,
          ],
        },
      ],
    },
  },
  {
    files: ['data/records/**/*.{ts,tsx}'],
    ignores: ['**/__tests__/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['../session/**', '../sync/**'],
              message: 'Records reach the session and the upload path only through the provider.',
            },
            ...UI_ABOVE_DATA,
          ],
        },
      ],
    },
  },
  {
    files: ['ui/screens/**/*.{ts,tsx}'],
    rules: {
      // '../*/**' is a sibling screen; the kit and data two levels up stay allowed.
      'no-restricted-imports': [
        'error',
        { patterns: ['../*/**', '!../../**', '**/shell/**', '../../screens/**', '**/testing/**'] },
      ],
    },
  },
);
