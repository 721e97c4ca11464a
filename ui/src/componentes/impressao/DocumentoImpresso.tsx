// The print frame: one document drawn as page content, shown as a preview and printed by the window.
import {type ComponentChildren, Fragment} from 'preact';
import {createPortal} from 'preact/compat';
import {useContext, useLayoutEffect, useRef, useState} from 'preact/hooks';

import {imagemSegura} from '../../formatos';
import {ContextoPrincipal} from '../../ganchos/contextoPrincipal';
import type {Empresa} from '../../ponte';
import {medidasImpressao} from '../../ponte/comandos/gerado';
import {campoEmpresa, empresaVazia, linhasEmpresa, nomeEmpresa} from './empresa';
import {nomeDocumento} from './nomeDocumento';
import {TextoQuebravel} from './quebras';
import './impressao.css';

export type FormatoDoc = 'a4' | 'cupom';

const {
  a4_altura_mm,
  a4_margem_mm,
  a4_altura_util_px,
  a4_escala_minima,
  rolo_largura_mm,
  rolo_margem_pt,
  rolo_folga_pt,
  rolo_altura_minima_mm,
  rolo_altura_maxima_mm,
} = medidasImpressao;

/**
 * The page rule a format installs while it can be printed. A roll has no fixed length: its page is
 * as long as the receipt (in whole points, measured), since the engine ignores an "auto" length
 * beside a width and would fall back to a full sheet. Its sides have no page margin: the 72 mm of
 * text are put in the middle of its 80 mm by the print rules, where a thermal printer prints.
 */
export function regraPagina(formato: FormatoDoc, alturaMm?: number): string {
  if (formato === 'a4') return `@page { size: A4; margin: ${a4_margem_mm}mm; }`;
  const pontos = Math.round(((alturaMm || a4_altura_mm) * 72) / 25.4);
  return `@page { size: ${rolo_largura_mm}mm ${pontos}pt; margin: ${rolo_margem_pt}pt 0; }`;
}

/**
 * Length of roll paper, in millimetres, for a document of the given height in CSS pixels, by the
 * program's rule and measures (`rolo_altura_mm`), which measures the roll again on the page it
 * prints from: the document and its margins above and below in whole points rounded up, a quarter
 * point to spare, within what any receipt measures; an A4 sheet's length where nothing was measured.
 */
export function alturaRolo(pixels: number): number {
  if (!Number.isFinite(pixels) || pixels <= 0) return a4_altura_mm;
  const pontos = Math.ceil((pixels * 72) / 96 + 2 * rolo_margem_pt + rolo_folga_pt);
  return Math.min(Math.max((pontos * 25.4) / 72, rolo_altura_minima_mm), rolo_altura_maxima_mm);
}

/**
 * How much an A4 document of the given height in CSS pixels, as laid out for paper, is drawn smaller
 * so that it fits one sheet, by the program's rule and measures (`a4_escala`), which measures the
 * sheet again on the page it prints from: 1 when it fits already, or when it would come out smaller
 * than the least scale read at ease.
 */
export function escalaA4(pixels: number): number {
  if (!Number.isFinite(pixels) || pixels <= a4_altura_util_px) return 1;
  const escala = a4_altura_util_px / pixels;
  return escala < a4_escala_minima ? 1 : escala;
}

const SEM_EMPRESA = empresaVazia();

/** The page is being laid out for print (its sheets measured while drawn so would be wrong). */
export const impresso = () => window.matchMedia('print').matches;

/** The company of the main shell, or of whoever overrides its context (an unsaved preview). */
export function usarEmpresa(): Empresa {
  return useContext(ContextoPrincipal)?.empresa ?? SEM_EMPRESA;
}

export interface PropsCabecalho {
  formato: FormatoDoc;
  titulo: string;
  numero?: string;
  data?: string;
}

/**
 * A line of parts joined by a sign (a company line, the roll's number and date), each part kept
 * whole ("IE 255.123.456" stays together). Where the line must wrap, it wraps between parts with
 * the sign bound to the part after it; a part that starts a line of its own there drops its sign,
 * so that no sign ends or begins a line. Which parts start a line is read from the laid-out line,
 * again whenever its width changes; the print copies the line as laid out.
 */
export function LinhaPartes({partes, sinal}: {partes: string[]; sinal: string}) {
  const linha = useRef<HTMLDivElement>(null);
  const chave = partes.join('\n');
  useLayoutEffect(() => {
    const div = linha.current;
    if (!div) return undefined;
    const quebrar = () => {
      const itens = [...div.querySelectorAll<HTMLElement>(':scope > .doc-parte')];
      const entre = [...div.querySelectorAll<HTMLElement>(':scope > .doc-entre')];
      for (const e of entre) e.classList.remove('doc-quebra');
      const fim = (e: HTMLElement) => e.offsetTop + e.offsetHeight;
      // One part after another: a break placed changes where the parts after it fall.
      for (let n = 1; n < itens.length; n++) {
        if (fim(itens[n]) > fim(itens[n - 1]) + 1) entre[n - 1].classList.add('doc-quebra');
      }
    };
    quebrar();
    const observador = new ResizeObserver(quebrar);
    observador.observe(div);
    return () => observador.disconnect();
  }, [chave]);
  return (
    <div ref={linha}>
      {partes.map((parte, n) =>
        n === 0 ? (
          <span key={n} class="doc-parte">
            <TextoQuebravel texto={parte} />
          </span>
        ) : (
          <Fragment key={n}>
            <span class="doc-entre">
              {' '}
              <br />
            </span>
            <span class="doc-parte">
              <span class="doc-sinal">{`${sinal}\u00a0`}</span>
              <TextoQuebravel texto={parte} />
            </span>
          </Fragment>
        ),
      )}
    </div>
  );
}

/** The document's title, which wraps like the company's lines ("Ordem de serviço · Entrada"). */
function Titulo({titulo}: {titulo: string}) {
  return (
    <div class="doc-titulo">
      <LinhaPartes partes={titulo.split(' · ')} sinal="·" />
    </div>
  );
}

export function CabecalhoDocumento({formato, titulo, numero, data}: PropsCabecalho) {
  const empresa = usarEmpresa();
  const logo = imagemSegura(empresa.logo);
  const imagem = logo && <img class="doc-logo" src={logo} alt="" />;
  if (formato === 'cupom') {
    const numeroData = [numero, data].filter((t): t is string => Boolean(t));
    return (
      <div class="doc-cab">
        {imagem}
        <div class="doc-nome">{nomeEmpresa(empresa)}</div>
        {linhasEmpresa(empresa).map((l) => (
          <LinhaPartes key={l.partes.join()} {...l} />
        ))}
        <Titulo titulo={titulo} />
        {numeroData.length > 0 && <LinhaPartes partes={numeroData} sinal="·" />}
      </div>
    );
  }
  return (
    <div class="doc-cab">
      {imagem}
      <div class="doc-empresa">
        <div class="doc-nome">{nomeEmpresa(empresa)}</div>
        {linhasEmpresa(empresa).map((l) => (
          <LinhaPartes key={l.partes.join()} {...l} />
        ))}
      </div>
      <div class="doc-ident">
        <Titulo titulo={titulo} />
        {numero && <div class="doc-numero">{numero}</div>}
        {data && <div>{data}</div>}
      </div>
    </div>
  );
}

export function RodapeDocumento() {
  const texto = campoEmpresa(usarEmpresa(), 'texto_rodape');
  return (
    <div class="doc-rodape">
      {texto && (
        <div class="doc-rodape-texto pre">
          <TextoQuebravel texto={texto} caixas />
        </div>
      )}
      <div class="doc-marca">Emitido pelo Zantu OS</div>
    </div>
  );
}

export interface PropsDocumentoImpresso extends PropsCabecalho {
  /** The document is printed on both papers: the roll's copy is named as the roll's. */
  doisPapeis?: boolean;
  children: ComponentChildren;
}

export function DocumentoImpresso(p: PropsDocumentoImpresso) {
  const nome = nomeDocumento(p.titulo, p.numero, p.doisPapeis && p.formato === 'cupom');
  return (
    <div class={`doc doc-${p.formato}`} data-nome={nome}>
      <CabecalhoDocumento formato={p.formato} titulo={p.titulo} numero={p.numero} data={p.data} />
      <div class="doc-corpo">{p.children}</div>
      <RodapeDocumento />
    </div>
  );
}

/**
 * What the window prints: the content, drawn into a container appended to the body outside the
 * application root, with its format's page rule in the head while it is on screen. The container
 * tells the program, which makes the PDF, its paper (`data-formato`) and the roll's length in
 * millimetres as laid out here (`data-altura-mm`, which the page rule follows for a browser's
 * print; the program measures the roll again on the page it prints from); the document in it
 * tells its name (`data-nome`). A sheet's document a little longer than the sheet is drawn smaller
 * on paper, to fit it (`--escala-a4`, measured again by the program too).
 */
export function AreaImpressao({
  formato,
  children,
}: {
  formato: FormatoDoc;
  children: ComponentChildren;
}) {
  const [area, setArea] = useState<HTMLElement | null>(null);
  const [altura, setAltura] = useState<number | undefined>(undefined);
  const [escala, setEscala] = useState(1);

  useLayoutEffect(() => {
    const div = document.createElement('div');
    div.className = 'area-impressao';
    document.body.appendChild(div);
    setArea(div);
    return () => div.remove();
  }, []);

  // The area is laid out (out of sight) on screen too, as on paper: the roll's length and the
  // sheet's scale follow its content. (The scale is drawn only on paper, so it never changes what
  // is measured here.)
  useLayoutEffect(() => {
    if (!area) return undefined;
    const medir = () => {
      // Laid out for print, the sheet is drawn at its scale already: what it measures then is not
      // what the scale is taken from.
      if (impresso()) return;
      const altura = area.getBoundingClientRect().height;
      if (formato === 'cupom') setAltura(alturaRolo(altura));
      else setEscala(escalaA4(altura));
    };
    medir();
    const observador = new ResizeObserver(medir);
    observador.observe(area);
    return () => observador.disconnect();
  }, [area, formato]);

  const regra = regraPagina(formato, altura);
  useLayoutEffect(() => {
    const estilo = document.createElement('style');
    estilo.textContent = regra;
    document.head.appendChild(estilo);
    return () => estilo.remove();
  }, [regra]);

  useLayoutEffect(() => {
    if (!area) return;
    area.dataset.formato = formato;
    if (formato === 'cupom' && altura) area.dataset.alturaMm = String(altura);
    else delete area.dataset.alturaMm;
    if (formato === 'a4' && escala !== 1) area.style.setProperty('--escala-a4', escala.toFixed(4));
    else area.style.removeProperty('--escala-a4');
  }, [area, formato, altura, escala]);

  return area && createPortal(children, area);
}

/**
 * The next action of the dialog a print button sits in: the button the dialog focused when it
 * opened, else its primary button, else the last other one (its "Fechar"); a removing button
 * ("Cancelar venda") never.
 */
function proximaAcao(botao: Element): HTMLElement | null {
  const rodape = botao.closest('.modal-rodape');
  if (!rodape) return null;
  const outros = [...rodape.querySelectorAll<HTMLButtonElement>('button')].filter(
    (b) => b !== botao && !b.disabled && !/\bperigo/.test(b.className),
  );
  return (
    outros.find((b) => b.hasAttribute('autofocus')) ??
    outros.find((b) => b.classList.contains('primario')) ??
    outros[outros.length - 1] ??
    null
  );
}

/**
 * The window's own printing: in the program, its print dialog, which also saves PDF. A print
 * button beside a dialog's next action (the finished sale's "Nova venda", a print dialog's
 * "Fechar") hands the focus to that action first: when the print dialog closes, printed or not,
 * the focus comes back there, and Enter goes on instead of printing again. The button is the
 * event's (a click), else the focused one.
 */
export function imprimir(evento?: Event): void {
  const botao =
    evento?.currentTarget instanceof Element ? evento.currentTarget : document.activeElement;
  if (botao) proximaAcao(botao)?.focus();
  window.print();
}
