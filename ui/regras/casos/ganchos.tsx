// Page code that breaks each hook rule, and code the rules allow: `regras/conferir.js` expects
// exactly the errors listed there, no more.
import {useEffect, useState} from 'preact/hooks';

import {usarCarga} from '../../src/ganchos/usarCarga';

const buscar = (texto: string) => Promise.resolve([texto]);

// A load made only on some renders.
export function CargaCondicional({id}: {id: number}) {
  if (id > 0) {
    usarCarga(() => buscar(String(id)), [id], {falha: 'vazia'});
  }
  return null;
}

// A loader that reads a value its list leaves out.
export function CargaSemDependencia({id, busca}: {id: number; busca: string}) {
  return usarCarga(() => buscar(busca + id), [id], {falha: 'vazia'}).dados;
}

// A hook of our own that calls a hook on some calls only.
export function usarContagem(ligado: boolean) {
  if (ligado) useState(0);
  return ligado;
}

// A load made inside a function that is neither a screen nor a hook.
export function recarregar(id: number) {
  return usarCarga(() => buscar(String(id)), [id], {falha: 'vazia'});
}

// What the rules allow: an async loader, a list with a reload count the loader does not read,
// and an effect that lists what it reads.
export function CargaCerta({id, versao}: {id: number; versao: number}) {
  const carga = usarCarga(
    async () => {
      const lista = await buscar(String(id));
      return lista;
    },
    [id, versao],
    {falha: 'vazia'},
  );
  const [n, setN] = useState(0);
  useEffect(() => setN(id), [id]);
  return (carga.dados?.length ?? 0) + n;
}
