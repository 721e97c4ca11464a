import type {IdDocumentoOs} from '../../../componentes/impressao';
import type {IdModeloWhatsapp} from '../../../componentes/whatsapp';
import type {OsDetalhe} from '../../../ponte';
import {proximoPasso} from './regras';

/** The step the order waits for, read afresh at every drawing. */
export function FaixaProximoPasso(p: {
  os: OsDetalhe;
  imprimir: (doc: IdDocumentoOs) => void;
  zap: (modelo: IdModeloWhatsapp) => void;
}) {
  const passo = proximoPasso(p.os, Date.now());
  if (!passo) return null;
  return (
    <div class="faixa-passo">
      <span>{passo.texto}</span>
      <span class="faixa-botoes">
        {passo.botoes.map((b) => (
          <button
            key={b.texto}
            type="button"
            class={'zap' in b ? 'btn mini btn-zap' : 'btn mini'}
            onClick={() => ('zap' in b ? p.zap(b.zap) : p.imprimir(b.imprimir))}
          >
            {b.texto}
          </button>
        ))}
      </span>
    </div>
  );
}
