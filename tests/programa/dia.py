"""What the day's play of the real program uses: the page found as a person finds it (by the text on
it, in the dialog on top), reached with the mouse and the keys of the X server (xdotool), and the
DevTools protocol only to read where things are, what holds the focus, and to take screenshots.
"""
import base64
import json
import os
import subprocess
import time

from apoio import DevTools, esperar, janela, origem, verificar

# Found in the page as a person finds it: by its text, in the dialog on top when one is open.
AJUDA_JS = r"""
window.__d = {
  visivel: (el) => !!el && el.getClientRects().length > 0,
  raiz() {
    const dialogos = [...document.querySelectorAll('[role=dialog]')].filter(__d.visivel);
    return dialogos[dialogos.length - 1] || document;
  },
  texto: (el) => (el.innerText ?? el.textContent ?? '').replace(/\s+/g, ' ').trim(),
  botao(texto, todo) {
    const r = todo ? document : __d.raiz();
    const lista = [...r.querySelectorAll('button, [role=tab], a, summary')].filter(__d.visivel);
    return lista.find((b) => __d.texto(b) === texto || b.getAttribute('aria-label') === texto ||
                             b.title === texto) ||
           lista.find((b) => __d.texto(b).startsWith(texto));
  },
  campo(rotulo, n) {
    const ls = [...__d.raiz().querySelectorAll('label')].filter(__d.visivel).filter((l) => {
      const s = l.querySelector('.campo-rotulo');
      return __d.texto(s || l).replace(/ \*$/, '') === rotulo.replace(/ \*$/, '');
    });
    const l = ls[n || 0];
    if (l) return l.querySelector('input, select, textarea') ||
                  (l.htmlFor && document.getElementById(l.htmlFor));
    return [...__d.raiz().querySelectorAll('input, select, textarea')].filter(__d.visivel)
      .find((c) => c.getAttribute('aria-label') === rotulo || c.placeholder === rotulo);
  },
  linha(texto) {
    return [...__d.raiz().querySelectorAll('tbody tr, [role=option], li')].filter(__d.visivel)
      .find((t) => __d.texto(t).includes(texto));
  },
  menu(nome) {
    return [...document.querySelectorAll('nav button, nav a')].filter(__d.visivel)
      .find((b) => __d.texto(b).endsWith(nome));
  },
  centro(el) {
    if (!el) return null;
    el.scrollIntoView({block: 'nearest', inline: 'nearest', behavior: 'instant'});
    const r = el.getBoundingClientRect();
    return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
  },
  foco() {
    const a = document.activeElement;
    if (!a || a === document.body) return 'body';
    const l = a.closest('label');
    const rot = l ? __d.texto(l.querySelector('.campo-rotulo') || l) : '';
    return (a.tagName.toLowerCase() + ':' + (rot || a.getAttribute('aria-label') || a.placeholder ||
            __d.texto(a).slice(0, 40) || a.className)).slice(0, 80);
  },
  dialogo() {
    const d = __d.raiz();
    if (d === document) return null;
    const h = d.querySelector('h2');
    return h ? __d.texto(h) : '?';
  },
  // Text that does not show whole: an element whose own text overflows its box, with no title
  // holding the whole of it (free text may be cut with "…" and its title).
  cortados() {
    const achados = [];
    for (const el of document.querySelectorAll('body *')) {
      if (!__d.visivel(el) || el.children.length > 0 && el.tagName !== 'TD') continue;
      if (el.closest('.area-impressao, [aria-hidden=true]')) continue;
      const t = __d.texto(el);
      if (!t) continue;
      const s = getComputedStyle(el);
      if (el.clientWidth <= 1) continue;  // read by assistive technology only
      const corta = el.scrollWidth > el.clientWidth + 1 &&
        (s.overflow !== 'visible' || s.overflowX !== 'visible');
      if (!corta) continue;
      const titulo = el.title || el.closest('[title]')?.title || '';
      if (titulo && titulo.replace(/\s+/g, ' ').trim().includes(t.replace(/…$/, ''))) continue;
      achados.push(t.slice(0, 60));
    }
    for (const c of document.querySelectorAll('input, select')) {
      if (!__d.visivel(c) || c.type === 'checkbox' || c.type === 'radio') continue;
      const v = c.tagName === 'SELECT' ? c.selectedOptions[0]?.text : c.value;
      if (v && c.scrollWidth > c.clientWidth + 1) achados.push('campo: ' + v.slice(0, 60));
    }
    return [...new Set(achados)];
  },
};
true
"""


class Dia:
    """The program's page, driven by the X server's mouse and keys."""

    def __init__(self, dt, saida, escala=1.0):
        self.dt = dt
        self.saida = saida
        # The screen's pixels for each of the page's (QT_SCALE_FACTOR).
        self.escala = escala
        self.fotos = []
        os.makedirs(saida, exist_ok=True)
        self.id_devtools = 10_000

    # --- reading the page -------------------------------------------------------------------
    def js(self, expressao):
        try:
            return self.dt.avaliar(expressao)
        except RuntimeError as e:
            if "__d" in str(e):
                self.dt.avaliar(AJUDA_JS)
                return self.dt.avaliar(expressao)
            raise

    def protocolo(self, metodo, parametros=None):
        self.dt.proximo += 1
        ident = self.dt.proximo
        self.dt._enviar(json.dumps({"id": ident, "method": metodo, "params": parametros or {}}))
        while True:
            r = self.dt._receber()
            if r.get("id") == ident:
                return r.get("result", {})

    def ajuda(self):
        self.js(AJUDA_JS)

    def texto(self):
        return (self.js("document.body?.innerText ?? ''") or "").replace("\xa0", " ")

    def ver(self, texto, segundos=20):
        return esperar(lambda: texto in self.texto(), segundos, 0.1)

    def foco(self):
        return self.js("__d.foco()")

    def dialogo(self):
        return self.js("__d.dialogo()")

    def foto(self, nome):
        """A screenshot of the page (DevTools), kept for a person to look at; also lists what
        shows cut."""
        time.sleep(0.35)
        r = self.protocolo("Page.captureScreenshot", {"format": "png"})
        caminho = os.path.join(self.saida, f"{nome}.png")
        with open(caminho, "wb") as f:
            f.write(base64.b64decode(r["data"]))
        self.fotos.append(caminho)
        cortados = self.js("__d.cortados()") or []
        if cortados:
            print(f"cortado em {nome}: {cortados}", flush=True)
        return caminho

    # --- the mouse and the keys -------------------------------------------------------------
    def clicar_el(self, expressao, descricao, segundos=15):
        ponto = esperar(lambda: self.js(f"__d.centro({expressao})"), segundos, 0.1)
        if not verificar(bool(ponto), f"acha {descricao}"):
            return False
        x0, y0 = origem()
        x, y = round(x0 + ponto[0] * self.escala), round(y0 + ponto[1] * self.escala)
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
        time.sleep(0.15)
        return True

    def clicar(self, texto, todo=False, segundos=15):
        return self.clicar_el(f"__d.botao({json.dumps(texto)}, {json.dumps(todo)})",
                              f"o botão \"{texto}\"", segundos)

    def menu(self, nome):
        ok = self.clicar_el(f"__d.menu({json.dumps(nome)})", f"o menu \"{nome}\"")
        time.sleep(0.4)
        return ok

    def linha(self, texto):
        return self.clicar_el(f"__d.linha({json.dumps(texto)})", f"a linha \"{texto}\"")

    def campo(self, rotulo, valor=None, n=0, esperado=None):
        """Clicks the field named `rotulo` and types `valor` into it (what it held replaced); the
        field must then hold `esperado` (by default what was typed; False: not checked)."""
        el = f"__d.campo({json.dumps(rotulo)}, {n})"
        if not self.clicar_el(el, f"o campo \"{rotulo}\""):
            return False
        if valor is None:
            return True
        self.teclas("ctrl+a", "BackSpace")
        self.digitar(valor)
        if esperado is False:
            return True
        esperado = valor if esperado is None else esperado
        obtido = esperar(lambda: self.js(f"{el}?.value") == esperado, 3, 0.1)
        if not obtido and not valor.isascii():
            # A letter xdotool had to put on a key of its own was lost on the way (the engine
            # read the keyboard's map after the key): typed again, slowly.
            self.teclas("ctrl+a", "BackSpace")
            self.digitar(valor, atraso=150)
            obtido = esperar(lambda: self.js(f"{el}?.value") == esperado, 3, 0.1)
        return verificar(bool(obtido), f"\"{rotulo}\" guarda o que foi digitado: {esperado!r}"
                         + ("" if obtido else f" (obtido {self.js(el + '?.value')!r})"))

    def escolher(self, rotulo, opcao):
        """Picks `opcao` of the select named `rotulo` by keys, as a clerk does: a click on its
        label gives it the focus (its list stays closed) and the arrows move to the option."""
        el = f"__d.campo({json.dumps(rotulo)})"
        rotulo_el = f"({el}?.closest('label')?.querySelector('.campo-rotulo') ?? {el})"
        if not self.clicar_el(rotulo_el, f"o rótulo de \"{rotulo}\""):
            return False
        opcoes = self.js(f"[...{el}.options].map((o) => o.text)") or []
        atual = self.js(f"{el}.selectedOptions[0]?.text")
        if not verificar(opcao in opcoes, f"\"{rotulo}\" tem a opção \"{opcao}\""):
            return False
        passos = opcoes.index(opcao) - (opcoes.index(atual) if atual in opcoes else 0)
        for _ in range(abs(passos)):
            self.teclas("Down" if passos > 0 else "Up")
        return verificar(self.js(f"{el}.selectedOptions[0]?.text") == opcao,
                         f"\"{rotulo}\" mostra \"{opcao}\"")

    def teclas(self, *sequencia):
        subprocess.run(["xdotool", "key", "--delay", "60", *sequencia], check=True)
        time.sleep(0.1)

    def digitar(self, texto, atraso=25):
        subprocess.run(["xdotool", "type", "--delay", str(atraso), texto], check=True)
        time.sleep(0.1)


def tamanho_da_janela(largura, altura):
    """The program's window resized by the window manager to `largura` × `altura` (its page)."""
    j = janela("Zantu OS")
    subprocess.run(["xdotool", "windowsize", j[0], str(largura), str(altura)], check=True)
    return esperar(lambda: (janela("Zantu OS") or (0, 0, 0, 0, 0, 0))[4:6] == (largura, altura),
                   10, 0.1)


def ligar(programa):
    dt = programa.pagina()
    return dt


def acentos_no_teclado():
    """The keyboard of the X server given the Portuguese letters on spare keys, as a Brazilian
    keyboard has them: xdotool then types them as keys of the map, while a letter it must map
    first is lost by the page now and then (the engine reads the map after the key)."""
    import ctypes
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    tela = x.XOpenDisplay(None)
    minimo, maximo = ctypes.c_int(), ctypes.c_int()
    x.XDisplayKeycodes(ctypes.c_void_p(tela), ctypes.byref(minimo), ctypes.byref(maximo))
    por = ctypes.c_int()
    x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int)]
    n = maximo.value - minimo.value + 1
    mapa = x.XGetKeyboardMapping(tela, minimo.value, n, ctypes.byref(por))
    livres = [minimo.value + i for i in range(n)
              if all(mapa[i * por.value + j] == 0 for j in range(por.value))]
    letras = "áàâãéêíóôõúüç"
    x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    for codigo, letra in zip(reversed(livres), letras):
        simbolos = (ctypes.c_ulong * 2)(ord(letra), ord(letra.upper()))
        x.XChangeKeyboardMapping(tela, codigo, 2, simbolos, 1)
    x.XFlush(ctypes.c_void_p(tela))
    x.XCloseDisplay(ctypes.c_void_p(tela))
    return len(livres) >= len(letras)


FILAS = {"Balcao": 0, "Termica": 1}


def imprimir(d, cups, fila, nome, botao="Imprimir / salvar PDF"):
    """The page's print button, then the program's "Imprimir" dialog by keys: the queue picked in
    its list (Balcão first, Térmica second) and Enter. Answers the PNG pages of what the queue's
    device received (turned by pdftoppm), or []."""
    from apoio import janela as _janela
    cups.esvaziar()
    if botao and not d.clicar(botao):
        return []
    aberta = esperar(lambda: _janela("Imprimir"), 30, 0.05)
    if not verificar(aberta is not None, f"{nome}: abre a janela \"Imprimir\""):
        return []
    time.sleep(0.4)
    d.teclas("Home", *["Down"] * FILAS[fila], "Return")
    saida = cups.impresso(fila)
    if not verificar(bool(saida), f"{nome}: o trabalho sai na fila {fila}"):
        return []
    time.sleep(0.6)  # the device file is written whole once the job ends
    pdf = os.path.join(d.saida, f"{nome}.pdf")
    with open(saida, "rb") as f, open(pdf, "wb") as g:
        g.write(f.read())
    subprocess.run(["pdftoppm", "-r", "60", "-png", pdf, pdf[:-4]], check=True)
    paginas = sorted(p for p in os.listdir(d.saida) if p.startswith(nome + "-") and p.endswith(".png"))
    return [os.path.join(d.saida, p) for p in paginas]
