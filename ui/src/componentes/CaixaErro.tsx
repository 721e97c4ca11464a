export function CaixaErro({msg}: {msg: string | null | undefined}) {
  if (!msg) return null;
  return (
    <div class="erro" role="alert">
      {msg}
    </div>
  );
}

/** The green box of a finished action. */
export function CaixaOk({msg}: {msg: string | null | undefined}) {
  if (!msg) return null;
  return (
    <div class="ok" role="status">
      {msg}
    </div>
  );
}
