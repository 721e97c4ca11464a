export function CaixaErro({msg}: {msg: string | null | undefined}) {
  if (!msg) return null;
  return (
    <div class="erro" role="alert">
      {msg}
    </div>
  );
}
