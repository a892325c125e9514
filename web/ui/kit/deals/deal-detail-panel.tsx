import { useDealStageReason } from '../../../data/records/deal-feed';
import { DealEstimateBox } from './deal-estimate-box';
import { DealFeedBlock } from './deal-feed-block';
import { LostReasonBox } from './lost-reason-box';

export type DealDetailPanelProps = {
  dealId: string;
  /** The deal's organisation, written into new estimate lines and notes. */
  organizationId: string | null;
};

/** The expanded part of a deal card: estimate, lost reason while lost, and the deal's feed. */
export function DealDetailPanel({ dealId, organizationId }: DealDetailPanelProps) {
  const { row } = useDealStageReason(dealId);
  return (
    <div data-slot="deal-detail-panel" className="mt-2 grid grid-cols-[minmax(0,1fr)] gap-3 border-t pt-2">
      <DealEstimateBox dealId={dealId} organizationId={organizationId} />
      {row?.stageType === 'LOST' && <LostReasonBox key={dealId} dealId={dealId} storedReason={row.lostReason} />}
      <DealFeedBlock dealId={dealId} organizationId={organizationId} />
    </div>
  );
}
