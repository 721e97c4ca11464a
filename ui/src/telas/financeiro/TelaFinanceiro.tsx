import {useState} from 'preact/hooks';

import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import type {PropsTela} from '../principal/navegacao';
import {AbaCaixa} from './AbaCaixa';
import {AbaFormas} from './AbaFormas';
import {AbaPagar} from './AbaPagar';
import {AbaReceber} from './AbaReceber';
import './financeiro.css';

type IdAba = 'caixa' | 'receber' | 'pagar' | 'formas';

const ABAS: {id: IdAba; nome: string; soAdmin?: boolean}[] = [
  {id: 'caixa', nome: 'Caixa do dia'},
  {id: 'receber', nome: 'A receber'},
  {id: 'pagar', nome: 'Contas a pagar', soAdmin: true},
  {id: 'formas', nome: 'Formas de pagamento', soAdmin: true},
];

export function TelaFinanceiro(_: PropsTela) {
  const {sessao} = usarPrincipal();
  const admin = sessao.perfil === 'administrador';
  const [aba, setAba] = useState<IdAba>('caixa');
  // Choosing a tab, even the one shown, builds it anew: its filters and day start over.
  const [vez, setVez] = useState(0);
  const escolher = (id: IdAba) => {
    setAba(id);
    setVez((n) => n + 1);
  };

  return (
    <div class="tela-financeiro">
      <div class="topo">
        <div>
          <h1>Financeiro</h1>
          <div class="suave">Caixa do dia, valores a receber e contas a pagar.</div>
        </div>
      </div>
      <div class="abas-tela" role="tablist">
        {ABAS.filter((a) => admin || !a.soAdmin).map((a) => (
          <button
            key={a.id}
            type="button"
            role="tab"
            aria-selected={aba === a.id}
            class={aba === a.id ? 'aba-tela ativa' : 'aba-tela'}
            onClick={() => escolher(a.id)}
          >
            {a.nome}
          </button>
        ))}
      </div>
      <div key={`${aba}-${vez}`}>
        {aba === 'caixa' && <AbaCaixa />}
        {aba === 'receber' && <AbaReceber />}
        {aba === 'pagar' && admin && <AbaPagar />}
        {aba === 'formas' && admin && <AbaFormas />}
      </div>
    </div>
  );
}
