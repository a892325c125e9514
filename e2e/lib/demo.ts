// Demo accounts of the devstack's "demo" seed (devstack/README.md).
export const DEMO_OWNER = { email: 'owner@demo.norvane.test', password: 'demo' };
export const DEMO_TWO_WORKSPACES = { email: 'owner@demo.norvane.test', password: 'demo' };
