import logo from '../../assets/logo.png';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {PRODUTO, VERSAO} from '../../ponte/registros';
import type {PropsTela} from '../tela';

export function TelaSobre(_: PropsTela) {
  const {terminal} = usarPrincipal();
  return (
    <div>
      <div class="topo">
        <h1>Sobre</h1>
      </div>
      <div class="grade g2">
        <div class="painel sobre">
          <div class="linha sobre-cabeca">
            <img class="sobre-logo" src={logo} alt="" width={54} height={54} />
            <div>
              <h2>{PRODUTO}</h2>
              <div class="suave">
                Versão {VERSAO} · Ordens de serviço para assistências técnicas
              </div>
            </div>
          </div>
          <p class="suave">
            Controle de ordens de serviço, clientes, aparelhos, estoque, vendas e financeiro.
            Funciona sem internet e sem mensalidade: seus dados ficam{' '}
            {terminal ? 'no servidor da loja' : 'no seu computador'}.
          </p>
        </div>
      </div>
    </div>
  );
}
