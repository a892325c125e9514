import { useState } from 'react';
import { UiInput } from '../input';

export type StageNameInputProps = {
  /** The stored name. */
  value: string;
  onSave: (name: string) => void;
};

/** Keeps its own text; leaving the field saves a changed, non-blank text, else puts the stored name back. */
export function StageNameInput({ value, onSave }: StageNameInputProps) {
  const [text, setText] = useState(value);
  const [stored, setStored] = useState(value);
  if (stored !== value) {
    setStored(value);
    setText(value);
  }

  const handleBlur = () => {
    const trimmed = text.trim();
    if (trimmed !== '' && text !== value) onSave(trimmed);
    else setText(value);
  };

  return (
    <UiInput
      value={text}
      aria-label="Название колонки"
      className="h-8 min-w-0 flex-1"
      onChange={(event) => setText(event.target.value)}
      onBlur={handleBlur}
      onKeyDown={(event) => {
        if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
          event.preventDefault();
          event.currentTarget.blur();
        } else if (event.key === 'Escape') {
          // Only the text goes back; the dialog stays open.
          event.preventDefault();
          event.stopPropagation();
          setText(value);
        }
      }}
    />
  );
}
