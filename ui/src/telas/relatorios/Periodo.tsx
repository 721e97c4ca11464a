/** The period of a report: start, "até", end. */
export function Periodo(p: {
  inicio: string;
  fim: string;
  aoMudarInicio: (d: string) => void;
  aoMudarFim: (d: string) => void;
}) {
  return (
    <>
      <input
        type="date"
        aria-label="Início"
        value={p.inicio}
        onChange={(e) => p.aoMudarInicio(e.currentTarget.value)}
      />
      <span class="suave">até</span>
      <input
        type="date"
        aria-label="Fim"
        value={p.fim}
        onChange={(e) => p.aoMudarFim(e.currentTarget.value)}
      />
    </>
  );
}
