import {useState} from 'preact/hooks';

import type {PropsTela} from '../principal/navegacao';
import {ListaVendas} from './ListaVendas';
import {NovaVenda} from './NovaVenda';
import './pdv.css';

type Aba = 'nova' | 'vendas';

export function TelaPdv(_: PropsTela) {
  // The tab not shown is not kept: coming back to "Nova venda" starts an empty sale.
  const [aba, setAba] = useState<Aba>('nova');
  const botaoAba = (id: Aba, nome: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={aba === id}
      class={aba === id ? 'pdv-aba ativa' : 'pdv-aba'}
      onClick={() => setAba(id)}
    >
      {nome}
    </button>
  );

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Venda balcão</h1>
          <div class="suave">
            Venda rápida sem abrir OS. Use o leitor de código de barras no campo de busca.
          </div>
        </div>
        <div class="topo-acoes pdv-abas" role="tablist">
          {botaoAba('nova', 'Nova venda')}
          {botaoAba('vendas', 'Vendas')}
        </div>
      </div>
      {aba === 'nova' ? <NovaVenda /> : <ListaVendas />}
    </div>
  );
}
