import { useRef, useState, type ReactNode } from 'react';
import { UiButton } from '../../kit/button';
import { UiInput } from '../../kit/input';

export type CardAddRowProps = {
  placeholder: string;
  button: ReactNode;
  buttonLabel?: string;
  inputMode?: 'numeric' | 'decimal' | 'text';
  /** Resolves to true when the text was used; the field is cleared only then. */
  onSubmit: (text: string) => Promise<boolean>;
};

export function CardAddRow({ placeholder, button, buttonLabel, inputMode, onSubmit }: CardAddRowProps) {
  const [text, setText] = useState('');
  const busy = useRef(false);

  const handleSubmit = async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      if (await onSubmit(text)) setText('');
    } finally {
      busy.current = false;
    }
  };

  return (
    <div data-slot="card-add-row" className="flex gap-2">
      <UiInput
        value={text}
        placeholder={placeholder}
        aria-label={placeholder}
        inputMode={inputMode}
        className="h-8"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
            event.preventDefault();
            void handleSubmit();
          }
        }}
      />
      <UiButton variant="secondary" size="sm" aria-label={buttonLabel} onClick={() => void handleSubmit()}>
        {button}
      </UiButton>
    </div>
  );
}

export function CardHeading({ children }: { children: ReactNode }) {
  return <div className="mb-1.5 text-[11px] font-semibold tracking-wide text-muted-foreground uppercase">{children}</div>;
}
