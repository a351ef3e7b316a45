// Page start: the design tokens and shared styles first, then the frame with
// its store registry and router, mounted into "#app".
import "./styles/tokens.css";
import "./styles/base.css";
import { createApp } from "vue";
import { createPinia } from "pinia";
import App from "./App.vue";
import { createAppRouter } from "./router";
import { registerServiceWorker } from "./frame/serviceWorker";

createApp(App).use(createPinia()).use(createAppRouter()).mount("#app");

registerServiceWorker();
