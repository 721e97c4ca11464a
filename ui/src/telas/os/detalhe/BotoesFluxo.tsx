import type {OsDetalhe} from '../../../ponte';
import {botoesFluxo} from './regras';

export function BotoesFluxo(p: {
  os: OsDetalhe;
  ocupado: boolean;
  irPara: (papel: string, ok: string) => void;
  aprovar: () => void;
  recusar: () => void;
}) {
  return (
    <>
      {botoesFluxo(p.os).map((b) => (
        <button
          key={b.texto}
          type="button"
          class={b.estilo ? `btn ${b.estilo}` : 'btn'}
          disabled={p.ocupado}
          onClick={() => {
            if (b.efeito === 'aprovar') p.aprovar();
            else if (b.efeito === 'recusar') p.recusar();
            else p.irPara(b.efeito.papel, b.efeito.ok);
          }}
        >
          {b.texto}
        </button>
      ))}
    </>
  );
}
