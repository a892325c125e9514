import { useRef, useState } from 'react';
import { Receipt } from 'lucide-react';
import { EmptyState } from '../../kit/empty-state';
import { canManageRole } from '../../kit/roles';
import { useInvoiceDatabase, useInvoicesList } from '../../../data/records/invoices';
import { useSession } from '../../../data/session/session-store';
import { createInvoice } from './invoice-actions';
import { InvoiceEditor } from './invoice-editor';
import { InvoiceList } from './invoice-list';
import { useMinuteNow } from '../../kit/use-minute-tick';

export type InvoicesOpenTarget = { id: string; n: number };

export type InvoicesScreenProps = { openTarget?: InvoicesOpenTarget | null };

export function InvoicesScreen({ openTarget = null }: InvoicesScreenProps) {
  const { user } = useSession();
  if (!canManageRole(user?.role)) {
    return (
      <section data-screen="invoices" aria-label="Счета" className="mx-auto w-full max-w-4xl">
        <EmptyState icon={Receipt} title="Раздел недоступен" hint="Счета видят владелец, администратор и менеджер." />
      </section>
    );
  }
  return <ManagedInvoices openTarget={openTarget} />;
}

function ManagedInvoices({ openTarget }: { openTarget: InvoicesOpenTarget | null }) {
  const db = useInvoiceDatabase();
  const [search, setSearch] = useState('');
  const [openId, setOpenId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const creatingRef = useRef(false);
  const nowIso = useMinuteNow().toISOString();
  const { invoices, isLoading } = useInvoicesList(search);

  // Every new request (another id or a higher counter) opens its invoice, also the same one again.
  const [seenTarget, setSeenTarget] = useState<InvoicesOpenTarget | null>(null);
  if (openTarget && (openTarget.id !== seenTarget?.id || openTarget.n !== seenTarget?.n)) {
    setSeenTarget(openTarget);
    setOpenId(openTarget.id);
  }

  const handleCreate = async () => {
    if (creatingRef.current) return;
    creatingRef.current = true;
    setCreating(true);
    const id = await createInvoice(db);
    creatingRef.current = false;
    setCreating(false);
    if (id !== null) setOpenId(id);
  };

  if (openId !== null) return <InvoiceEditor key={openId} invoiceId={openId} onBack={() => setOpenId(null)} />;
  return (
    <InvoiceList
      invoices={invoices}
      isLoading={isLoading}
      search={search}
      nowIso={nowIso}
      creating={creating}
      onSearch={setSearch}
      onCreate={() => void handleCreate()}
      onOpen={setOpenId}
    />
  );
}
