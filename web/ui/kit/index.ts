export { mergeClasses, type ClassValue } from './merge-classes';
export {
  EARLY_THEME_SCRIPT,
  THEME_EVENT,
  THEME_STORAGE_KEY,
  applyStoredTheme,
  applyTheme,
  readTheme,
  subscribeTheme,
  toggleTheme,
  type Theme,
} from './theme';
export { useTheme } from './use-theme';
export { UiButton, UiButtonLabel, buttonVariants, type UiButtonLabelProps, type UiButtonProps } from './button';
export { UiBadge, badgeVariants, type UiBadgeProps } from './badge';
export { UiSkeleton, type UiSkeletonProps } from './skeleton';
export { UiInput, inputClasses, type UiInputProps } from './input';
export { UiDateField, type UiDateFieldProps } from './date-field';
export { UiFileInput, type UiFileInputProps } from './file-input';
export { UiTextarea, type UiTextareaProps } from './textarea';
export { UiLabel, type UiLabelProps } from './label';
export { FormField, type FormFieldProps } from './form-field';
export {
  UiDialog,
  UiDialogClose,
  UiDialogContent,
  UiDialogDescription,
  UiDialogFooter,
  UiDialogHeader,
  UiDialogOverlay,
  UiDialogPortal,
  UiDialogTitle,
  UiDialogTrigger,
  type UiDialogContentProps,
  type UiDialogProps,
} from './dialog';
export {
  UiSelect,
  UiSelectContent,
  UiSelectGroup,
  UiSelectItem,
  UiSelectLabel,
  UiSelectScrollDownButton,
  UiSelectScrollUpButton,
  UiSelectSeparator,
  UiSelectTrigger,
  UiSelectValue,
} from './select';
export { NOTHING_FOUND_TEXT, OPTIONS_LOADING_TEXT, UiRecordPicker, type UiRecordPickerProps } from './record-picker';
export { nameOrEmpty, nameOrUntitled, namedOptions, type RecordOption } from './record-options';
export { RecordSelect, type RecordSelectProps } from './record-select';
export { CodeSelect, CodeSelectItems, type CodeOptions, type CodeSelectProps, type UnknownCodeDisplay } from './code-select';
export { EditDialog, type EditDialogProps } from './edit-dialog';
export { UiTable, UiTableBody, UiTableCell, UiTableHead, UiTableHeader, UiTableRow } from './table';
export { EmptyState, type EmptyStateProps } from './empty-state';
export { ConfirmDialog, type ConfirmDialogProps } from './confirm-dialog';
export { SearchInput, type SearchInputProps } from './search-input';
export { AnchoredPopup, type AnchoredPopupProps } from './anchored-popup';
export { ProductLogo, type ProductLogoProps } from './product-logo';
export { UiToaster, type UiToasterProps } from './toaster';
export { toastError, toastSuccess } from './toast';
export { ROW_GONE_MESSAGE, SAVE_FAILED_MESSAGE, withToast, type WithToastOptions } from './with-toast';
export { submitOnCtrlEnter } from './submit-on-ctrl-enter';
export { NONE_VALUE, fromSelectValue, toSelectValue } from './none-value';
export * from './money';
export * from './numbers';
export * from './roles';
export * from './task-codes';
export * from '../../shared/id-list';
export * from './durations';
export * from './dates';
