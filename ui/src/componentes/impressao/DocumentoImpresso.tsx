// The print frame: one document drawn as page content, shown as a preview and printed by the window.
import type {ComponentChildren} from 'preact';
import {createPortal} from 'preact/compat';
import {useContext, useLayoutEffect, useState} from 'preact/hooks';

import {imagemSegura} from '../../formatos';
import {ContextoPrincipal} from '../../ganchos/contextoPrincipal';
import type {Empresa} from '../../ponte';
import {
  campoEmpresa,
  empresaVazia,
  linhaContatos,
  linhaEndereco,
  linhaRegistros,
  nomeEmpresa,
  razaoEmpresa,
} from './empresa';
import {nomeDocumento} from './nomeDocumento';
import './impressao.css';

export type FormatoDoc = 'a4' | 'cupom';

/**
 * The roll's margins above and below, in points: the program prints on pages measured in whole
 * points, and measures the roll's length with them.
 */
const MARGEM_ROLO_PT = 6;

/**
 * The page rule a format installs while it can be printed. A roll has no fixed length: its page is
 * as long as the receipt (height in millimetres, measured), since the engine ignores an "auto"
 * length beside a width and would fall back to a full sheet. Its sides have no page margin: the
 * 72 mm of text are put in the middle of its 80 mm by the print rules, where a thermal printer
 * prints.
 */
export function regraPagina(formato: FormatoDoc, alturaMm?: number): string {
  if (formato === 'a4') return '@page { size: A4; margin: 12mm; }';
  return `@page { size: 80mm ${alturaMm || 297}mm; margin: ${MARGEM_ROLO_PT}pt 0; }`;
}

/**
 * Length of roll paper, in whole millimetres, for content of the given height in CSS pixels: its
 * margins above and below and 1 mm to spare (the printer's page is the length rounded to whole
 * points, its text laid out in whole pixels).
 */
export function alturaRolo(pixels: number): number {
  const margensPx = (2 * MARGEM_ROLO_PT * 96) / 72;
  return Math.ceil(((pixels + margensPx) * 25.4) / 96 + 1);
}

/**
 * The height a document takes on paper, in CSS pixels. The program's engine prints a table row in
 * whole pixels, rounded from the height it has on screen; a row is counted as its height rounded
 * up. (The roll's rows are whole pixels already, see impressao.css.)
 */
function alturaImpressa(elemento: Element): number {
  let altura = elemento.getBoundingClientRect().height;
  for (const linha of elemento.querySelectorAll('tr')) {
    const h = linha.getBoundingClientRect().height;
    altura += Math.max(0, Math.ceil(h - 0.001) - h);
  }
  return altura;
}

const SEM_EMPRESA = empresaVazia();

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

/** Each non-empty line of the company block, in order. */
function linhasEmpresa(e: Empresa): string[] {
  return [razaoEmpresa(e), linhaRegistros(e), linhaEndereco(e), linhaContatos(e)].filter(Boolean);
}

/** A company line whose parts move to the next line whole ("IE 255.123.456" stays together). On the
 * roll two parts joined by "·" seldom share a line: each takes a line of its own, so that no line
 * ends with a "·". */
function LinhaEmpresa({texto, rolo}: {texto: string; rolo: boolean}) {
  if (rolo) {
    return (
      <>
        {texto.split(' · ').map((t) => (
          <LinhaEmpresa key={t} texto={t} rolo={false} />
        ))}
      </>
    );
  }
  return (
    <div>
      {texto
        .split(/( · | - )/)
        .map((parte, n) => (n % 2 ? parte : <span class="doc-parte">{parte}</span>))}
    </div>
  );
}

export function CabecalhoDocumento({formato, titulo, numero, data}: PropsCabecalho) {
  const empresa = usarEmpresa();
  const logo = imagemSegura(empresa.logo);
  const imagem = logo && <img class="doc-logo" src={logo} alt="" />;
  if (formato === 'cupom') {
    const numeroData = [numero, data].filter(Boolean).join(' · ');
    return (
      <div class="doc-cab">
        {imagem}
        <div class="doc-nome">{nomeEmpresa(empresa)}</div>
        {linhasEmpresa(empresa).map((l) => (
          <LinhaEmpresa key={l} texto={l} rolo />
        ))}
        <div class="doc-titulo">{titulo}</div>
        {numeroData && <div>{numeroData}</div>}
      </div>
    );
  }
  return (
    <div class="doc-cab">
      {imagem}
      <div class="doc-empresa">
        <div class="doc-nome">{nomeEmpresa(empresa)}</div>
        {linhasEmpresa(empresa).map((l) => (
          <LinhaEmpresa key={l} texto={l} rolo={false} />
        ))}
      </div>
      <div class="doc-ident">
        <div class="doc-titulo">{titulo}</div>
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
      {texto && <div class="doc-rodape-texto pre">{texto}</div>}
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
 * millimetres (`data-altura-mm`); the document in it tells its name (`data-nome`).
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

  useLayoutEffect(() => {
    const div = document.createElement('div');
    div.className = 'area-impressao';
    document.body.appendChild(div);
    setArea(div);
    return () => div.remove();
  }, []);

  // The area is laid out (out of sight) on screen too, so the roll's length follows its content.
  useLayoutEffect(() => {
    if (!area || formato !== 'cupom') return undefined;
    const medir = () => setAltura(alturaRolo(alturaImpressa(area)));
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
  }, [area, formato, altura]);

  return area && createPortal(children, area);
}

/** The window's own printing: in the program, its print dialog, which also saves PDF. */
export function imprimir(): void {
  window.print();
}
