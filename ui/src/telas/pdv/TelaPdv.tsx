import {useState} from 'preact/hooks';

import {Abas} from '../../componentes';
import type {PropsTela} from '../tela';
import {ListaVendas} from './ListaVendas';
import {NovaVenda} from './NovaVenda';
import './pdv.css';

type Aba = 'nova' | 'vendas';
const ABAS: {id: Aba; rotulo: string}[] = [
  {id: 'nova', rotulo: 'Nova venda'},
  {id: 'vendas', rotulo: 'Vendas'},
];

export function TelaPdv(_: PropsTela) {
  // The tab not shown is not drawn; the sale being made is kept by the shell (usarNovaVenda), so
  // coming back to "Nova venda" finds the same cart.
  const [aba, setAba] = useState<Aba>('nova');

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Venda balcão</h1>
          <div class="suave">
            Venda rápida sem abrir OS. Use o leitor de código de barras no campo de busca.
          </div>
        </div>
        <div class="topo-acoes">
          <Abas opcoes={ABAS} valor={aba} aoMudar={setAba} rotulo="Venda balcão" />
        </div>
      </div>
      {aba === 'nova' ? <NovaVenda /> : <ListaVendas />}
    </div>
  );
}
