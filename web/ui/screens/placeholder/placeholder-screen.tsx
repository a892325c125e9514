// Stand-in for a tab whose screen is not built yet: the tab's title and an empty area.

export type PlaceholderScreenProps = {
  tab: string;
  title: string;
  showTitle?: boolean;
  openTarget?: { id: string; n: number } | null;
};

// The open request is kept on the element, so the record a later screen will open can be checked now.
export function PlaceholderScreen({ tab, title, showTitle = false, openTarget = null }: PlaceholderScreenProps) {
  return (
    <section
      data-screen={tab}
      data-open-id={openTarget?.id}
      data-open-n={openTarget?.n}
      aria-label={title}
      className="mx-auto w-full max-w-[56rem]"
    >
      {showTitle && <h1 className="mb-4 text-xl font-bold tracking-tight">{title}</h1>}
    </section>
  );
}
