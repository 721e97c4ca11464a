import {useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Campo, CampoMascara, usarEscolhaLogo} from '../../componentes';
import {CabecalhoDocumento} from '../../componentes/impressao';
import {imagemSegura, mascaraCep, mascaraCpfCnpj, mascaraTelefone, ufs} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {usarAcao} from '../../ganchos/usarAcao';
import {type CampoEmpresa, type Empresa, maximos} from '../../ponte';
import type {PropsTela} from '../tela';
import {OK_SALVO, empresaMudou, numeroInvalido, recusaEmpresa} from './empresa';
import {ComEmpresa, PreviaImpressao} from './PreviaImpressao';
import './empresa.css';

export function TelaEmpresa(_: PropsTela) {
  const {empresa, mudarEmpresa} = usarPrincipal();
  const [form, setForm] = useState<Empresa>(empresa);
  const [ok, setOk] = useState('');
  const [previa, setPrevia] = useState(false);
  // The form follows the shell's record whenever that one changes (after a save, trimmed values).
  useEffect(() => setForm(empresa), [empresa]);

  const salvar = usarAcao(async (c) => {
    setOk('');
    const recusa = recusaEmpresa(form);
    if (recusa) throw recusa;
    mudarEmpresa(await c.empresaSalvar(form));
    setOk(OK_SALVO);
  });
  const mudou = empresaMudou(form, empresa);
  const podeSalvar = mudou && !salvar.rodando;

  const mudar = (campos: Partial<Empresa>) => {
    setOk('');
    setForm((atual) => ({...atual, ...campos}));
  };
  /** The props of a plain text input bound to one field, as long as the core keeps it. */
  const texto = (c: CampoEmpresa) => ({
    value: form[c],
    maxLength: (maximos.Empresa as Partial<Record<CampoEmpresa, number>>)[c],
    onInput: (ev: {currentTarget: HTMLInputElement | HTMLTextAreaElement}) =>
      mudar({[c]: ev.currentTarget.value}),
  });
  const mascarado = (c: CampoEmpresa) => ({
    valor: form[c],
    aoMudar: (v: string) => mudar({[c]: v}),
  });

  const logo = usarEscolhaLogo({
    aoEscolher: () => salvar.setErro(''),
    aoMudar: (l) => mudar({logo: l}),
    aoErro: salvar.setErro,
  });
  // "Salvar" and "Desfazer" are disabled once there is nothing to save, and the engine drops their
  // focus: it goes to the form's first field, never to the page's body.
  const formulario = useRef<HTMLFormElement>(null);
  useEffect(() => {
    if (podeSalvar) return;
    const a = document.activeElement;
    const caiu = !a || a === document.body || (a as HTMLButtonElement).disabled;
    if (caiu && !document.querySelector('.modal-fundo')) {
      formulario.current?.querySelector<HTMLElement>('input:not([type=hidden]), textarea')?.focus();
    }
  }, [podeSalvar]);
  const logoSeguro = imagemSegura(form.logo);
  const invalido = numeroInvalido(form.cnpj_cpf);

  return (
    <form
      ref={formulario}
      noValidate
      onSubmit={(ev) => {
        ev.preventDefault();
        if (podeSalvar) void salvar.rodar();
      }}
    >
      <div class="topo">
        <div>
          <h1>Minha empresa</h1>
          <div class="suave">
            Estes dados e o logotipo aparecem nas ordens de serviço, cupons e relatórios impressos.
          </div>
        </div>
        <div class="topo-acoes">
          <button type="button" class="btn" onClick={() => setPrevia(true)}>
            Pré-visualizar impressão
          </button>
          <button
            type="button"
            class="btn"
            disabled={!podeSalvar}
            onClick={() => {
              setForm(empresa);
              salvar.setErro('');
            }}
          >
            Desfazer
          </button>
          <button type="submit" class="btn primario" disabled={!podeSalvar}>
            {salvar.rodando ? 'Salvando...' : 'Salvar'}
          </button>
        </div>
      </div>
      <CaixaErro msg={salvar.erro} />
      <CaixaOk msg={ok} />

      <div class="layout-empresa">
        <div>
          <div class="painel">
            <div class="painel-titulo">Identificação</div>
            <div class="grade">
              <Campo rotulo="Nome da assistência (nome fantasia) *">
                <input
                  {...texto('nome_fantasia')}
                  ref={empresa.nome_fantasia ? undefined : focarAoMontar}
                  placeholder="Ex.: Oficina Modelo Assistência Técnica"
                />
              </Campo>
              <Campo rotulo="Razão social">
                <input {...texto('razao_social')} placeholder="Como está no CNPJ (opcional)" />
              </Campo>
              <div class="grade g3">
                <Campo
                  rotulo="CNPJ ou CPF"
                  classe={invalido ? 'invalido' : undefined}
                  dica={invalido ? 'Número inválido' : undefined}
                >
                  <CampoMascara
                    {...mascarado('cnpj_cpf')}
                    mascara={mascaraCpfCnpj}
                    inputMode="numeric"
                    placeholder="00.000.000/0000-00"
                    aria-invalid={invalido || undefined}
                  />
                </Campo>
                <Campo rotulo="Inscrição estadual">
                  <input {...texto('inscricao_estadual')} />
                </Campo>
                <Campo rotulo="Inscrição municipal">
                  <input {...texto('inscricao_municipal')} />
                </Campo>
              </div>
              <Campo rotulo="Responsável técnico / proprietário">
                <input {...texto('responsavel')} />
              </Campo>
            </div>
          </div>

          <div class="painel">
            <div class="painel-titulo">Contato</div>
            <div class="grade">
              <div class="grade g2">
                <Campo rotulo="Telefone">
                  <CampoMascara
                    {...mascarado('telefone')}
                    mascara={mascaraTelefone}
                    type="tel"
                    inputMode="tel"
                    placeholder="(00) 0000-0000"
                  />
                </Campo>
                <Campo rotulo="WhatsApp">
                  <CampoMascara
                    {...mascarado('whatsapp')}
                    mascara={mascaraTelefone}
                    type="tel"
                    inputMode="tel"
                    placeholder="(00) 0 0000-0000"
                  />
                </Campo>
              </div>
              {/* A row each: a shop's e-mail of 40 characters is wider than half the panel
                  beside the logo's column. */}
              <Campo rotulo="E-mail">
                <input
                  {...texto('email')}
                  type="email"
                  placeholder="contato@suaassistencia.com.br"
                />
              </Campo>
              <Campo rotulo="Site ou Instagram">
                <input {...texto('site')} placeholder="@suaassistencia" />
              </Campo>
            </div>
          </div>

          <div class="painel">
            <div class="painel-titulo">Endereço</div>
            <div class="grade">
              <div class="grade linha-endereco">
                <Campo rotulo="CEP">
                  <CampoMascara
                    {...mascarado('cep')}
                    mascara={mascaraCep}
                    inputMode="numeric"
                    placeholder="00000-000"
                  />
                </Campo>
                <Campo rotulo="Rua / avenida">
                  <input {...texto('logradouro')} />
                </Campo>
                <Campo rotulo="Número">
                  <input {...texto('numero')} />
                </Campo>
              </div>
              <div class="grade g2">
                <Campo rotulo="Complemento">
                  <input {...texto('complemento')} placeholder="Sala, loja, bloco..." />
                </Campo>
                <Campo rotulo="Bairro">
                  <input {...texto('bairro')} />
                </Campo>
              </div>
              <div class="grade linha-cidade">
                <Campo rotulo="Cidade">
                  <input {...texto('cidade')} />
                </Campo>
                <Campo rotulo="UF">
                  <select value={form.uf} onChange={(ev) => mudar({uf: ev.currentTarget.value})}>
                    <option value="">—</option>
                    {ufs.map((u) => (
                      <option key={u} value={u}>
                        {u}
                      </option>
                    ))}
                  </select>
                </Campo>
              </div>
            </div>
          </div>

          <div class="painel">
            <div class="painel-titulo">Rodapé dos documentos</div>
            <Campo
              rotulo="Texto livre no fim de cada impressão"
              dica="Ex.: horário de atendimento, chave PIX, aviso sobre aparelhos não retirados."
            >
              <textarea
                {...texto('texto_rodape')}
                rows={3}
                placeholder="Seg. a sex. 9h às 18h · Sáb. 9h às 13h"
              />
            </Campo>
          </div>
        </div>

        <div class="lado-empresa">
          <div class="painel">
            <div class="painel-titulo">Logotipo</div>
            <div
              class={logoSeguro ? 'caixa-logo' : 'caixa-logo vazia'}
              title="Escolher imagem"
              role="button"
              tabIndex={0}
              onClick={logo.abrir}
              onKeyDown={(ev) => {
                if (ev.key === 'Enter' || ev.key === ' ') {
                  ev.preventDefault();
                  logo.abrir();
                }
              }}
            >
              {logoSeguro ? (
                <img src={logoSeguro} alt="Logotipo" />
              ) : (
                <span>
                  Clique para escolher
                  <br />
                  <small>PNG, JPG, WebP ou SVG</small>
                </span>
              )}
            </div>
            {logo.entrada}
            <div class="linha acoes-logo">
              <button type="button" class="btn" onClick={logo.abrir}>
                {form.logo ? 'Trocar imagem' : 'Escolher imagem'}
              </button>
              {form.logo && (
                <button type="button" class="btn perigo" onClick={() => mudar({logo: ''})}>
                  Remover
                </button>
              )}
            </div>
            <div class="pequeno suave">
              Dica: use imagem com fundo branco ou transparente, na horizontal. A imagem é reduzida
              automaticamente.
            </div>
          </div>

          <div class="painel">
            <div class="painel-titulo">
              Como sai no cabeçalho
              <span class="espaco" />
              <button type="button" class="btn link" onClick={() => setPrevia(true)}>
                Ver folha inteira
              </button>
            </div>
            <div class="mini-cab" aria-label="Cabeçalho impresso">
              <ComEmpresa empresa={form}>
                <div class="doc doc-a4">
                  <CabecalhoDocumento
                    formato="a4"
                    titulo="Ordem de serviço"
                    numero="Nº 000123"
                    data="24/11/2026"
                  />
                </div>
              </ComEmpresa>
            </div>
          </div>
        </div>
      </div>

      {previa && <PreviaImpressao empresa={form} aoFechar={() => setPrevia(false)} />}
    </form>
  );
}
