// The workspace controller; for now it only shows the product name.
export function App() {
  return <div class="app">Kest</div>;
}
