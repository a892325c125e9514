// Stand-in for a tab whose screen is not built yet: the tab's title and an empty area.

export type PlaceholderScreenProps = { tab: string; title: string; showTitle?: boolean };

export function PlaceholderScreen({ tab, title, showTitle = false }: PlaceholderScreenProps) {
  return (
    <section data-screen={tab} aria-label={title} className="mx-auto w-full max-w-[56rem]">
      {showTitle && <h1 className="mb-4 text-xl font-bold tracking-tight">{title}</h1>}
    </section>
  );
}
