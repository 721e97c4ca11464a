import type {ComponentChildren} from 'preact';

import {CaixaErro} from '../../componentes';
import {TabelaOs} from '../../componentes/os';
import {contagem, corSegura, dinheiro} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Painel, cmd} from '../../ponte';
import type {IdTela, PropsTela} from '../tela';
import {larguraBarra, linhaRecebido} from './painel';
import './inicio.css';

type Tom = 'verde' | 'vermelho' | 'aviso' | '';

interface PropsCartao {
  titulo: string;
  valor: ComponentChildren;
  linha?: ComponentChildren;
  tom?: Tom;
  /** The screen that explains the figure; the card is then a button. */
  abre?: IdTela;
  irPara: (tela: IdTela) => void;
}

function Cartao({titulo, valor, linha, tom = '', abre, irPara}: PropsCartao) {
  const corpo = (
    <>
      <div class="cartao-titulo">{titulo}</div>
      <div class={`cartao-valor ${tom}`}>{valor}</div>
      {linha && <div class="pequeno suave">{linha}</div>}
    </>
  );
  if (!abre) return <div class="painel cartao-inicio">{corpo}</div>;
  return (
    <button type="button" class="painel cartao-inicio clicavel" onClick={() => irPara(abre)}>
      {corpo}
    </button>
  );
}

const tomSe = (condicao: boolean, tom: Tom): Tom => (condicao ? tom : '');

function Figuras({p, irPara}: {p: Painel; irPara: (tela: IdTela) => void}) {
  const f = p.financeiro;
  return (
    <>
      {f && (
        <div class="grade g4">
          <Cartao
            titulo="Recebido no mês"
            valor={dinheiro(f.recebido_mes)}
            linha={linhaRecebido(f)}
            tom="verde"
            irPara={irPara}
          />
          <Cartao
            titulo="Vendido no mês"
            valor={dinheiro(f.vendido_mes)}
            linha="OS entregues + vendas"
            irPara={irPara}
          />
          <Cartao
            titulo="A receber vencido"
            valor={dinheiro(f.a_receber_vencido)}
            tom={tomSe(f.a_receber_vencido !== 0, 'vermelho')}
            abre="financeiro"
            irPara={irPara}
          />
          <Cartao
            titulo="Contas a pagar até hoje"
            valor={dinheiro(f.a_pagar_ate_hoje)}
            tom={tomSe(f.a_pagar_ate_hoje !== 0, 'aviso')}
            abre="financeiro"
            irPara={irPara}
          />
        </div>
      )}
      <div class="grade g4">
        <Cartao
          titulo="OS em andamento"
          valor={p.em_andamento}
          linha={`${contagem(p.abertas_mes, 'aberta', 'abertas')} este mês`}
          abre="os"
          irPara={irPara}
        />
        <Cartao
          titulo="Atrasadas"
          valor={p.atrasadas.length}
          tom={tomSe(p.atrasadas.length > 0, 'vermelho')}
          irPara={irPara}
        />
        <Cartao
          titulo="Prontas p/ retirada"
          valor={p.prontas.length}
          tom={tomSe(p.prontas.length > 0, 'verde')}
          irPara={irPara}
        />
        <Cartao
          titulo="Estoque abaixo do mínimo"
          valor={p.estoque_baixo}
          tom={tomSe(p.estoque_baixo !== 0, 'aviso')}
          abre="estoque"
          irPara={irPara}
        />
      </div>
      <div class="painel">
        <div class="painel-titulo">OS por status</div>
        {p.por_status.map((s) => (
          <div key={s.status_id} class="status-linha" title={s.nome}>
            <span class="status-nome">{s.nome}</span>
            <div class="status-barra">
              <div
                class="status-cheio"
                style={{
                  width: `${larguraBarra(s.qtd, p.em_andamento)}%`,
                  background: corSegura(s.cor),
                }}
              />
            </div>
            <b class="status-qtd">{s.qtd}</b>
          </div>
        ))}
      </div>
      {p.prontas.length > 0 && (
        <>
          <h2 class="inicio-secao">Prontas aguardando retirada</h2>
          <TabelaOs lista={p.prontas} compacta />
        </>
      )}
      {p.atrasadas.length > 0 && (
        <>
          <h2 class="inicio-secao">Atrasadas</h2>
          <TabelaOs lista={p.atrasadas} compacta />
        </>
      )}
    </>
  );
}

/** The start page: a greeting, the two daily entry points and the dashboard's figures. */
export function TelaInicio({irPara}: PropsTela) {
  const {sessao, empresa} = usarPrincipal();
  const painel = usarCarga(() => cmd.painel(), [], {falha: 'mostrar'});
  const primeiroNome = sessao.nome.split(' ')[0];

  return (
    <div class="inicio">
      <div class="topo">
        <div>
          <h1>Olá, {primeiroNome}</h1>
          <div class="suave">{empresa.nome_fantasia}</div>
        </div>
        <div class="topo-acoes">
          {sessao.perfil !== 'tecnico' && (
            <button type="button" class="btn" onClick={() => irPara('pdv')}>
              Venda balcão
            </button>
          )}
          <button type="button" class="btn primario" onClick={() => irPara('os')}>
            Ordens de serviço
          </button>
        </div>
      </div>
      <CaixaErro msg={painel.erro} />
      {sessao.perfil === 'administrador' && !empresa.nome_fantasia && (
        <div class="aviso">
          Cadastre os dados da sua empresa para saírem nos documentos.{' '}
          <button type="button" class="btn link" onClick={() => irPara('empresa')}>
            Cadastrar
          </button>
        </div>
      )}
      {painel.dados && !painel.erro && <Figuras p={painel.dados} irPara={irPara} />}
    </div>
  );
}
