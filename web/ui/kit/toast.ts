import { toast } from 'sonner';

/** Success toast: a title and, optionally, a description line below it. */
export function toastSuccess(title: string, description?: string): void {
  toast.success(title, description === undefined ? undefined : { description });
}

/** Error toast: a title and, optionally, a description line below it. */
export function toastError(title: string, description?: string): void {
  toast.error(title, description === undefined ? undefined : { description });
}
