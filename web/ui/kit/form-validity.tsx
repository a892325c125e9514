// Fields whose text does not read (a date that does not exist, half of one) tell the form around them,
// so its save is refused with the field's own message instead of writing the value the text replaced.
import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';

/** A field whose text does not read: where it is, and how it shows its message and takes the focus. */
export type FieldProblem = { element: HTMLElement | null; reveal: () => void };

export type FormValidity = { report: (field: symbol, problem: FieldProblem | null) => void };

const FormValidityContext = createContext<FormValidity | null>(null);

export type FormValidityState = {
  validity: FormValidity;
  /** Some field's text does not read now. */
  invalid: boolean;
  /** Shows the first such field's message and focuses it; true when there was one, so the save stops. */
  refuseInvalid: () => boolean;
};

/** The form's side: which of its fields hold text that does not read. */
export function useFormValidity(): FormValidityState {
  const problems = useRef(new Map<symbol, FieldProblem>());
  const [invalid, setInvalid] = useState(false);
  const validity = useMemo<FormValidity>(
    () => ({
      report: (field, problem) => {
        if (problem === null) problems.current.delete(field);
        else problems.current.set(field, problem);
        setInvalid(problems.current.size > 0);
      },
    }),
    [],
  );
  const refuseInvalid = useCallback(() => {
    let first: FieldProblem | null = null;
    for (const problem of problems.current.values()) {
      const before = first?.element && problem.element && problem.element.compareDocumentPosition(first.element) & Node.DOCUMENT_POSITION_FOLLOWING;
      if (first === null || before) first = problem;
    }
    first?.reveal();
    return first !== null;
  }, []);
  return { validity, invalid, refuseInvalid };
}

export function FormValidityScope({ validity, children }: { validity: FormValidity; children: ReactNode }) {
  return <FormValidityContext.Provider value={validity}>{children}</FormValidityContext.Provider>;
}

/** The field's side: reports its problem (null while its text reads) for as long as it is shown. */
export function useFieldValidity(problem: FieldProblem | null): void {
  const validity = useContext(FormValidityContext);
  const [field] = useState(() => Symbol('field'));
  useLayoutEffect(() => {
    if (validity === null) return;
    validity.report(field, problem);
  }, [validity, field, problem]);
  useLayoutEffect(() => {
    if (validity === null) return;
    return () => validity.report(field, null);
  }, [validity, field]);
}
