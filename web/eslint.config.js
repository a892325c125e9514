import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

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
      'no-restricted-imports': ['error', { patterns: ['**/screens/**', '**/shell/**', '**/testing/**'] }],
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
