// The page's side of the program's web channel: it asks the program which objects it publishes and
// gives each one its methods (calls that answer through a callback), its signals (connect and
// disconnect) and its properties (values kept up to date by the program).
//
//   new QWebChannel(qt.webChannelTransport, (canal) => {
//     const ponte = canal.objects.ponte;
//     ponte.concluido.connect((id, ok, json) => { ... });
//     ponte.invocar("1", "chamar", JSON.stringify({ cmd: "ping", args: {} }));
//   });
(function (raiz) {
  "use strict";

  // Message kinds of the channel's protocol.
  var SINAL = 1, PROPRIEDADES = 2, INICIAR = 3, OCIOSO = 4, INVOCAR = 6, LIGAR = 7, DESLIGAR = 8,
      DEFINIR = 9, RESPOSTA = 10;

  function QWebChannel(transporte, aoIniciar) {
    if (!transporte || typeof transporte.send !== "function") {
      throw new Error("QWebChannel: transporte sem send()");
    }
    var canal = this;
    var proximo = 0;
    var pendentes = {};
    canal.transport = transporte;
    canal.objects = {};

    canal.enviar = function (msg) {
      transporte.send(JSON.stringify(msg));
    };
    canal.pedir = function (msg, aoResponder) {
      msg.id = proximo++;
      pendentes[msg.id] = aoResponder;
      canal.enviar(msg);
    };

    transporte.onmessage = function (evento) {
      var msg = evento && evento.data !== undefined ? evento.data : evento;
      if (typeof msg === "string") msg = JSON.parse(msg);
      if (msg.type === SINAL) {
        var alvo = canal.objects[msg.object];
        if (alvo) alvo._sinalRecebido(msg.signal, msg.args || []);
      } else if (msg.type === RESPOSTA) {
        var f = pendentes[msg.id];
        delete pendentes[msg.id];
        if (f) f(msg.data);
      } else if (msg.type === PROPRIEDADES) {
        (msg.data || []).forEach(function (mudanca) {
          var o = canal.objects[mudanca.object];
          if (o) o._propriedadesRecebidas(mudanca.signals || {}, mudanca.properties || {});
        });
        canal.enviar({ type: OCIOSO });
      }
    };

    canal.pedir({ type: INICIAR }, function (objetos) {
      Object.keys(objetos || {}).forEach(function (nome) {
        canal.objects[nome] = new ObjetoCanal(nome, objetos[nome], canal);
      });
      if (typeof aoIniciar === "function") aoIniciar(canal);
      canal.enviar({ type: OCIOSO });
    });
  }

  function ObjetoCanal(nome, descricao, canal) {
    var objeto = this;
    var ouvintes = {};
    var valores = {};
    objeto.__id__ = nome;

    (descricao.methods || []).forEach(function (metodo) {
      var nomeMetodo = metodo[0], indice = metodo[1];
      objeto[nomeMetodo] = function () {
        var args = Array.prototype.slice.call(arguments);
        var aoResponder = typeof args[args.length - 1] === "function" ? args.pop() : null;
        canal.pedir(
          { type: INVOCAR, object: nome, method: indice, args: args },
          function (resultado) { if (aoResponder) aoResponder(resultado); }
        );
      };
    });

    function sinal(nomeSinal, indice, dePropriedade) {
      return {
        connect: function (f) {
          if (typeof f !== "function") throw new Error("QWebChannel: " + nomeSinal + ".connect sem função");
          ouvintes[indice] = ouvintes[indice] || [];
          ouvintes[indice].push(f);
          // The program sends a signal only to pages that asked for it; property signals come anyway.
          if (!dePropriedade && ouvintes[indice].length === 1) {
            canal.enviar({ type: LIGAR, object: nome, signal: indice });
          }
        },
        disconnect: function (f) {
          var lista = ouvintes[indice] || [];
          var i = lista.indexOf(f);
          if (i < 0) return;
          lista.splice(i, 1);
          if (!dePropriedade && lista.length === 0) {
            canal.enviar({ type: DESLIGAR, object: nome, signal: indice });
          }
        },
      };
    }

    (descricao.signals || []).forEach(function (s) {
      objeto[s[0]] = sinal(s[0], s[1], false);
    });

    (descricao.properties || []).forEach(function (p) {
      var indice = p[0], nomePropriedade = p[1], aviso = p[2], valor = p[3];
      valores[indice] = valor;
      if (aviso && aviso[0] && !objeto[aviso[0]]) {
        objeto[aviso[0]] = sinal(aviso[0], aviso[1], true);
      }
      Object.defineProperty(objeto, nomePropriedade, {
        configurable: true,
        get: function () { return valores[indice]; },
        set: function (novo) {
          valores[indice] = novo;
          canal.enviar({ type: DEFINIR, object: nome, property: indice, value: novo });
        },
      });
    });

    Object.keys(descricao.enums || {}).forEach(function (nomeEnum) {
      objeto[nomeEnum] = descricao.enums[nomeEnum];
    });

    objeto._sinalRecebido = function (indice, args) {
      (ouvintes[indice] || []).slice().forEach(function (f) { f.apply(objeto, args); });
    };
    objeto._propriedadesRecebidas = function (sinais, propriedades) {
      Object.keys(propriedades).forEach(function (i) { valores[i] = propriedades[i]; });
      Object.keys(sinais).forEach(function (i) { objeto._sinalRecebido(Number(i), sinais[i]); });
    };
  }

  raiz.QWebChannel = QWebChannel;
})(typeof window !== "undefined" ? window : globalThis);
