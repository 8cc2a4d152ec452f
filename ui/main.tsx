// Entry of the interface: mounts App into the page's one container.
import { render } from "preact";
import { App } from "./app/App";
import "./chrome/base.css";

const root = document.getElementById("root");
if (!root) throw new Error("the entry page has no #root container");
render(<App />, root);
