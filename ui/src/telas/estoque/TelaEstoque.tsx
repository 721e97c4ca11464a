import {useEffect, useState} from 'preact/hooks';

import {dinheiro} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {type EstoqueResumo, type ItemCatalogo, cmd, escritaAvulsa} from '../../ponte';
import type {PropsTela} from '../tela';
import {Abas} from '../../componentes';
import {AbaInventario} from './AbaInventario';
import {AbaMovimentos} from './AbaMovimentos';
import {AbaSaldos} from './AbaSaldos';
import {AbaSugestao} from './AbaSugestao';
import {DialogoAjuste} from './DialogoAjuste';
import {podeEditarCatalogo} from './TelaCatalogo';
import './estoque.css';

type IdAba = 'saldos' | 'movimentos' | 'sugestao' | 'inventario';

const ABAS: readonly {id: IdAba; rotulo: string}[] = [
  {id: 'saldos', rotulo: 'Saldos'},
  {id: 'movimentos', rotulo: 'Movimentos'},
  {id: 'sugestao', rotulo: 'Sugestão de compra'},
];
const ABAS_ADMIN: readonly {id: IdAba; rotulo: string}[] = [
  ...ABAS,
  {id: 'inventario', rotulo: 'Inventário'},
];

export function TelaEstoque({irPara}: PropsTela) {
  const {sessao} = usarPrincipal();
  const admin = sessao.perfil === 'administrador';
  // Raised by an adjustment, the negative-stock box and an inventory dialog: figures read again.
  const [mudancas, setMudancas] = useState(0);
  const mudou = () => setMudancas((n) => n + 1);
  const resumo = usarCarga(() => cmd.estoqueResumo(), [mudancas], {falha: 'manter'});
  const [aba, setAba] = useState<IdAba>('saldos');
  const [itemMovimentos, setItemMovimentos] = useState<ItemCatalogo | null>(null);
  const [ajustando, setAjustando] = useState<ItemCatalogo | null>(null);

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Estoque</h1>
          <div class="suave">
            O saldo é sempre a soma dos movimentos. Para mudar, use compras, ajuste com motivo ou
            inventário.
          </div>
        </div>
      </div>
      {resumo.dados && (
        <CartoesEstoque resumo={resumo.dados} aoAbaixoMinimo={() => setAba('sugestao')} />
      )}
      <div class="est-abas-linha">
        <Abas
          opcoes={admin ? ABAS_ADMIN : ABAS}
          valor={aba}
          rotulo="Abas do estoque"
          aoMudar={(a) => {
            if (a === 'movimentos') setItemMovimentos(null);
            setAba(a);
          }}
        />
      </div>
      {aba === 'saldos' && (
        <AbaSaldos
          mudancas={mudancas}
          admin={admin}
          aoMovimentos={(i) => {
            setItemMovimentos(i);
            setAba('movimentos');
          }}
          aoAjustar={setAjustando}
        />
      )}
      {aba === 'movimentos' && <AbaMovimentos item={itemMovimentos} mudancas={mudancas} />}
      {aba === 'sugestao' && (
        <AbaSugestao
          comLink={podeEditarCatalogo(sessao.perfil)}
          aoIrCompras={() => irPara('compras')}
        />
      )}
      {aba === 'inventario' && admin && <AbaInventario aoMudar={mudou} />}
      {admin && resumo.dados && (
        <PermitirNegativo permite={resumo.dados.permite_negativo} aoMudar={mudou} />
      )}
      {ajustando && (
        <DialogoAjuste
          item={ajustando}
          aoFechar={() => setAjustando(null)}
          aoGravar={() => {
            setAjustando(null);
            mudou();
          }}
        />
      )}
    </div>
  );
}

export function CartoesEstoque({
  resumo,
  aoAbaixoMinimo,
}: {
  resumo: EstoqueResumo;
  aoAbaixoMinimo: () => void;
}) {
  return (
    <div class="est-cartoes">
      <div class="painel est-cartao">
        <div class="suave">Valor do estoque (custo)</div>
        <div class="est-cartao-valor">{dinheiro(resumo.valor_estoque)}</div>
      </div>
      <div class="painel est-cartao">
        <div class="suave">Produtos controlados</div>
        <div class="est-cartao-valor">{resumo.itens_controlados}</div>
      </div>
      <button type="button" class="painel est-cartao" onClick={aoAbaixoMinimo}>
        <div class="suave">Abaixo do mínimo</div>
        <div class={resumo.abaixo_minimo ? 'est-cartao-valor est-baixo' : 'est-cartao-valor'}>
          {resumo.abaixo_minimo}
        </div>
      </button>
    </div>
  );
}

/** The administrator's negative-stock setting; a refused change leaves the stored state. */
function PermitirNegativo({permite, aoMudar}: {permite: boolean; aoMudar: () => void}) {
  const [marcado, setMarcado] = useState(permite);
  useEffect(() => setMarcado(permite), [permite]);
  return (
    <label class="linha marcar pequeno est-rodape-tela">
      <input
        type="checkbox"
        checked={marcado}
        onChange={async (e) => {
          const sim = e.currentTarget.checked;
          setMarcado(sim);
          try {
            // Each tick sets a value: a key of its own, so that a later tick is never taken for
            // the repeat of an earlier one.
            await escritaAvulsa.estoquePermitirNegativo(sim);
          } catch {
            setMarcado(permite);
          }
          aoMudar();
        }}
      />
      Permitir estoque negativo (vender ou usar peça sem saldo no sistema). Recomendado deixar
      desmarcado.
    </label>
  );
}
