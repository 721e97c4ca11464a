import {useState} from 'preact/hooks';

import {Abas} from '../../componentes';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import type {PropsTela} from '../tela';
import {AbaCaixa} from './AbaCaixa';
import {AbaFormas} from './AbaFormas';
import {AbaPagar} from './AbaPagar';
import {AbaReceber} from './AbaReceber';
import './financeiro.css';

type IdAba = 'caixa' | 'receber' | 'pagar' | 'formas';

const ABAS: {id: IdAba; rotulo: string; soAdmin?: boolean}[] = [
  {id: 'caixa', rotulo: 'Caixa do dia'},
  {id: 'receber', rotulo: 'A receber'},
  {id: 'pagar', rotulo: 'Contas a pagar', soAdmin: true},
  {id: 'formas', rotulo: 'Formas de pagamento', soAdmin: true},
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
      <div class="abas-topo">
        <Abas
          rotulo="Financeiro"
          opcoes={ABAS.filter((a) => admin || !a.soAdmin)}
          valor={aba}
          aoMudar={escolher}
        />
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
