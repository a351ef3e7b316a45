/// <reference types="vite/client" />
declare module "*.vue" {
  import type { DefineComponent } from "vue";
  const component: DefineComponent<object, object, unknown>;
  export default component;
}

/** The product database's https origin, from the build setting config/product-origin.txt. */
declare const __QM_PRODUCT_ORIGIN__: string;
